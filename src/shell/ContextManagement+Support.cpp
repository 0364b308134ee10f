/*
 * Collects facts about the user's stores and backups and turns them into the HTML text of a
 * support message. The folder functions read names, sizes and the newest backup from disk and keep
 * no state. htmlBody only formats: it lays out a filled SupportDiagnostics as a table, in a mail
 * or a status variant. contextStatusSupportMessage joins the two ends, waiting for the diagnostics
 * to be gathered and handing subject and body to its caller.
 */
#include "shell/ContextManagement+Support.h"

#include "common/NSDate+Formatter.h"
#include "common/NSString+extensionUtil.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "shell/LocalizedText.h"
#include "store/NSURL+file_information.h"
#include "ui/cards/ItemInterationController+ShareText.h"

namespace kestrin::Support {

namespace {

// The words count anywhere in the name, so "MyFakeStore" is left out just like "Fake".
bool isUserStoreName(const std::string& name) {
    return !extensionUtil::contain(name, std::string("Fake")) && !extensionUtil::contain(name, std::string("SmartViews"));
}


// Applied to the cell values, which include store names and the user's own text, so that a "<" in
// them is shown and not read as a tag.
std::string escape(const std::string& text) { return ShareText::htmlEscape(text); }

// The platform's printed form of a list: "(\n    a,\n    b\n)".
std::string printedList(const std::vector<std::string>& values) {
    // The comma is written before each value except the first, so none trails. An empty list gives
    // "(" and ")" on two lines. Inside a table cell a browser shows the line breaks as plain
    // spaces.
    std::string out = "(";
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ",\n    " : "\n    ") + values[i];
    return out + "\n)";
}

// The caller's show function turns a value into text, so one template serves both the sizes and
// the counts. Unlike the list, each entry is closed by its own mark: A with 3 gives "A = 3;".
template <class Map, class Show>
std::string printedMap(const Map& values, Show show) {
    std::string out = "{";
    for (const auto& [key, value] : values) out += "\n    " + key + " = " + show(value) + ";";
    return out + "\n}";
}

// The label is a localisation key and is escaped after its translation, the value is escaped as
// given. Callers therefore pass plain text, not markup. The variant changes only the font size of
// the label.
std::string row(const std::string& label, const std::string& value, bool mail) {
    const char* style = mail ? "padding:5px;color:gray; font-size:0.9em; text-align:right; width: 80px;"
                             : "padding:5px;color:gray; font-size:1em; text-align:right; width: 80px;";
    return std::string("<tr><td style='") + style + "'>" + escape(L(label.c_str())) + "</td><td>" + escape(value) +
           "</td></tr>";
}

std::string activated(bool on) { return L(on ? "Activated" : "Not Activated"); }

}  // namespace

// A folder that cannot be read gives an empty list, the same as a folder without stores. The names
// keep the order in which the directory listing returned them.
std::vector<std::string> allContextNamesInUserContextDirectory(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    auto entries = platform::NSFileManager::contentsOfDirectoryAtPath(folder);
    if (!entries) return names;
    for (const auto& name : *entries) {
        if (isUserStoreName(name)) names.push_back(name);
    }
    return names;
}

// Uses the same name filter as the plain list, so both cover the same stores, but the map orders
// them by name. The sizes are finished texts for display and not meant for adding up.
std::map<std::string, std::string> allContextNamesAndSizeInUserContextDirectory(const std::filesystem::path& folder) {
    std::map<std::string, std::string> sizes;
    for (const auto& name : allContextNamesInUserContextDirectory(folder)) {
        sizes[name] = file_information::formatSize(file_information::getDirectoryFileSize(folder / name));
    }
    return sizes;
}

// The "no backups" text answers every case without a result: no folder, an unreadable one, no
// backup in it, or a newest backup whose date or size cannot be read.
std::string lastBackupInfo(const std::optional<std::filesystem::path>& folder) {
    std::string none = L(kNoBackupsFound);
    if (!folder) return none;
    auto entries = platform::NSFileManager::contentsOfDirectoryAtPath(*folder);
    if (!entries) return none;
    std::optional<std::filesystem::path> newest;
    for (const auto& name : *entries) {
        std::filesystem::path entry = *folder / name;
        // extension() includes the leading dot, so the constant is searched for inside it instead
        // of compared for equality. Longer extensions that contain it match as well.
        if (entry.extension().string().find(kBackupExtension) == std::string::npos) continue;
        // Among equal dates the first one found stays.
        if (!newest || file_information::isOlderThan(*newest, entry)) newest = entry;
    }
    if (!newest) return none;
    // The file system keeps no creation date here: the last change stands for it.
    std::optional<platform::Date> date = file_information::modificationDate(*newest);
    // Serves only as a test that the size can be read; the figure shown comes from sizeInBytes.
    // Without date or size the newest file is not described, and no older backup is tried in its
    // place.
    platform::Value size = file_information::attributeOfItemForKey(*newest, file_information::kNSFileSize);
    if (!date || size.isNull()) return none;
    return Formatter::dayMonthYearHourDateString(*date) + ", (" +
           file_information::formatSize(file_information::sizeInBytes(*newest)) + ")";
}

// The variant decides the font size, whether the bug description is filled in, the spacing after
// the table and whether additional information is added. The rows and their order are the same for
// both.
std::string htmlBody(const SupportDiagnostics& d, SupportDiagnostics::Variant variant,
                     const std::optional<std::string>& additionalInformation) {
    bool mail = variant == SupportDiagnostics::Variant::Mail;
    std::string html = "<html><head> <meta http-equiv=\"Content-Type\" content=\"multipart/mixed; charset=UTF-16\"/>";
    html += std::string("<style> table { width:95%; border:1px solid silver; border-collapse:collapse; margin:auto;} "
                        "td {padding:5px;border:1px solid silver;} td.label { padding:5px;color:gray; font-size:") +
            (mail ? "0.9em" : "1em") + "; text-align:right; width: 80px;} </style></head> ";
    // The greeting is escaped, but the paragraph after it is not, because its text contains <br/>
    // tags. Translations of that paragraph are therefore HTML and have to stay valid as such.
    html += "<body><p>" + escape(L("Dear user")) + ",<br/>" +
            L("We hope you're enjoying using Kestrin as much as we enjoyed building it!<br/>We'd love to hear from you "
              "and improve the quality of our App. If you found a bug, please help us fixing it by letting us know "
              "more about this issue:") +
            "</p><p><table style='border:1px solid silver; border-collapse:collapse;'>";
    auto count = [](std::size_t n) { return std::to_string(n); };
    html += row("Device", d.device, mail);
    html += row("App", d.app, mail);
    html += row("iOS version", d.systemVersion, mail);
    // The status variant keeps the row but leaves its cell empty, even when the diagnostics hold a
    // description.
    html += row("Bug description", mail ? d.bugDescription : std::string(), mail);
    html += row("Actions leading to the bug", "", mail);
    html += row("iCloud Status", activated(d.iCloudActivated), mail);
    html += row("iCloud contexts count", count(d.iCloudContextsCount), mail);
    html += row("iCloud activated context name", d.iCloudActivatedContextName, mail);
    html += row("iCloud contexts' names", printedList(d.iCloudContextNames), mail);
    html += row("iCloud Path", d.iCloudPath, mail);
    html += row("iCloud total size", d.iCloudTotalSize, mail);
    html += row("Dropbox Status", activated(d.dropboxActivated), mail);
    html += row("Dropbox contexts count", count(d.dropboxContextsCount), mail);
    html += row("Dropbox total size", d.dropboxTotalSize, mail);
    html += row("Items count", count(d.itemsCount), mail);
    html += row("Total safe size", d.totalSafeSize, mail);
    html += row("All contexts", printedList(d.allContexts), mail);
    // The sizes are already formatted texts, so show returns them as they are; the counts below
    // are still numbers and need converting.
    html += row("All contexts size", printedMap(d.allContextsSize, [](const std::string& s) { return s; }), mail);
    html += row("All contexts items count",
                printedMap(d.allContextsItemsCount, [](std::size_t n) { return std::to_string(n); }), mail);
    html += row("Last Kestrin backup in iTunes sharing", d.lastBackupInDocuments, mail);
    html += row("Last Kestrin backup in iCloud Drive", d.lastBackupIniCloudDrive, mail);
    html += row("Key Status", d.keyStatus, mail);
    html += mail ? "</table></p><p>" : "</table></p><br/><br/><p>";
    html += escape(L("Thanks")) + "!<br/>" + escape(L("Kestrin Team")) + "</p></body></html>";
    // The status variant ignores this text even when it is given. For a mail it is inserted
    // without escaping, so it is read as HTML.
    if (mail && additionalInformation) {
        html += "<br/><br/><b>Additional information:</b><br/><br/>" + *additionalInformation;
    }
    return html;
}

// The completion moves into the gathering callback and runs once the diagnostics arrive, on
// whichever thread delivers them.
void contextStatusSupportMessage(std::function<void(std::map<std::string, std::string>)> completion) {
    SupportDiagnostics::gather(SupportDiagnostics::Variant::StatusMessage, "",
                               [completion = std::move(completion)](SupportDiagnostics diagnostics) {
                                   // The gathering runs even without a completion; only the
                                   // building of the text is skipped.
                                   if (!completion) return;
                                   // The variant must match the one passed to gather, so that the
                                   // text is laid out for the diagnostics that were collected.
                                   completion({{kSubjectKey, L("Report Bug for Kestrin")},
                                               {kBodyKey, htmlBody(diagnostics,
                                                                   SupportDiagnostics::Variant::StatusMessage,
                                                                   std::nullopt)}});
                               });
}

}  // namespace kestrin::Support
