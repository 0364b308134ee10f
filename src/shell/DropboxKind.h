#pragma once

namespace kestrin {

class AwaitingServices;

// Registers the Dropbox store kind with the store factory and fills the
// shell's Dropbox slots: the account manager's set-up at launch and the
// callback URL of the client's authorisation screen. The authorisation
// screen, the full-space alert and the items' Dropbox status go on the
// app's screens.
void registerDropboxKind(AwaitingServices& awaiting);

}  // namespace kestrin
