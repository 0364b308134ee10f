// Sets up a device folder (KESTRIN_HOME) as a finished first installation
// would leave it, through the login core: the main passcode 2468 and the
// decoy passcode 1357, both PINs, the item cards and template previews drawn.
// The scripted runs of kestrin start on it. With a recipe, the vault is
// filled through the item model first.
static const char* const kUsage =
    "Usage: kestrin_make_vault [--tablet] [--wifi NAME] [--passcode TYPE CODE] [--fingerprint] [--extension]\n"
    "                          [--auto-destruction] [--recipe FILE]\n"
    "  --tablet       the device is a tablet (768x1024)\n"
    "  --passcode TYPE CODE  the main passcode is CODE of the login method TYPE\n"
    "                 (a storyboard identifier) instead of the PIN 2468\n"
    "  --fingerprint  the main passcode is also kept for unlocking with a\n"
    "                 fingerprint (the switch on, the passcode sealed)\n"
    "  --extension    at the end, the app's shared file and shared defaults for\n"
    "                 the action extension are written as the app writes them\n"
    "  --auto-destruction  the app's auto-destruction after wrong passcodes is on\n"
    "  --wifi NAME    the network interface that plays the device's Wi-Fi (\"lo\")\n"
    "  --recipe FILE  fills the main vault from FILE, one instruction a line\n"
    "                 (blank lines and lines starting with # are skipped;\n"
    "                 fields after the title are separated by ' | '):\n"
    "    category NAME [| PASSWORD]   a new category, where the items that follow go;\n"
    "                                 with a 4-digit PASSWORD it is protected by it\n"
    "    open                         the current category is the last opened one\n"
    "    background NAME              the current category's background picture\n"
    "    date YYYY-MM-DD HH:MM        the items that follow are saved at that time (UTC)\n"
    "    note TITLE [| TEXT]          a note\n"
    "    login TITLE [| USER [| PASSWORD [| URL]]]   a web login\n"
    "    card TITLE [| HOLDER [| NUMBER]]            a credit card\n"
    "    picture NAME.png             a 40x30 picture document\n"
    "    pdf NAME.pdf                 a one-page PDF document\n"
    "    longnote COUNT               the login just made gets a note of COUNT numbered lines\n"
    "    field NAME | VALUE           the item just made gets VALUE in its field NAME\n"
    "    formnames LOGIN | PASSWORD   the web login just made records these form field names\n"
    "    camera NAME.jpg              a card photo the back camera takes next\n"
    "    frontcamera NAME.jpg         a photo the front camera takes next\n"
    "    library NAME.jpg             a photo of the device's photo library\n"
    "    files NAME.pdf               a one-page PDF in the \"Files\" provider\n"
    "    photo                        a 40x30 picture in the device's photo library\n"
    "    switch KEY | on|off          a setting of the user defaults turned on or off\n"
    "  Any item line may start with 'favorite ' to make the item a favourite.\n"
    "  Items need a category line before them; each takes its place in its category\n"
    "  as its order (1, 2, ...), so that its stored size is the same each time the\n"
    "  vault is made. The vault is locked again at the end.\n";

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "auth/TouchIDManager.h"
#include "crypto/CryptoHelper.h"
#include "crypto/PasswordTypes.h"
#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/graphics/UIColor.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "settings/LocaleManager.h"
#include "settings/SettingsKeys.h"
#include "shell/ExtensionHandOver.h"
#include "shell/ExtensionSharedGroupManager.h"
#include "shell/ExtensionSharedPreferencesManager.h"
#include "items/FieldInteractionController.h"
#include "store/AuthenticationManagement.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassCategory.h"
#include "store/PasswordClassFake.h"
#include "store/PasswordClassMain.h"
#include "tests/support/MinimalPDF.h"
#include "ui/browse/ThumbnailCardManager.h"
#include "ui/browse/XibCardLayout.h"
#include "ui/cards/ItemImageRendererUIKit.h"

namespace {

// The passcode and login method used for the whole run. --passcode replaces both while main()
// reads its arguments; the same pair then sets up the main vault, unlocks it in finishVault(), and
// is kept for the fingerprint and handed to the extension. The decoy passcode does not follow
// them: it stays a four-digit PIN.
std::string mainPasscode = "2468";
std::string mainPasscodeType = kestrin::PasswordTypes::kFourDigit;
// Identifiers of the template items in the configuration store. templateItem() looks a template up
// by one of them and makes the new item from it, and the field names that apply() pairs with each
// have to be fields of that template.
constexpr const char* kWebLoginTemplate = "607829D8-6B70-45E2-9E25-6C4CFEC31114";
constexpr const char* kCreditCardTemplate = "61C518DA-807D-485C-9D30-F9D098F65C5C";
constexpr const char* kNoteTemplate = "6684CE90-585C-43B5-B6FD-C28F6F84B4EE";

// One line of a recipe, split into its word and its ' | '-separated fields.
struct Instruction {
    // Read only for item lines. In front of another word, such as 'favorite date ...', it is
    // parsed and then has no effect.
    bool favorite = false;
    std::string word;
    // What follows the word, in order: fields[0] is the title or name, the optional values start
    // at index 1.
    std::vector<std::string> fields;

    // An empty field counts as a missing one, so callers need a single test for "not given". A
    // line that skips a value leaves the template's own value in that place.
    std::optional<std::string> field(size_t index) const {
        if (index >= fields.size() || fields[index].empty()) return std::nullopt;
        return fields[index];
    }
};

// The carriage return is stripped with the blanks, so a recipe saved with CRLF line ends reads the
// same. Once a first character to keep is found, the search for the last one always succeeds, so
// the length cannot underflow.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Turns 'favorite login Mail | ann | pw' into favorite = true, word = "login" and fields =
// {"Mail", "ann", "pw"}. Blank lines and comments give no instruction; an unknown word is passed
// on for apply() to refuse, since only there is the set of words known.
std::optional<Instruction> parseLine(const std::string& raw) {
    std::string line = trimmed(raw);
    if (line.empty() || line[0] == '#') return std::nullopt;
    Instruction instruction;
    // Cuts the first word off the line and leaves the trimmed rest in it, so a second call reads
    // the word after 'favorite'. A line of one word leaves the rest empty, and the instruction
    // then has no fields.
    auto takeWord = [&line]() {
        const auto space = line.find(' ');
        std::string word = line.substr(0, space);
        line = space == std::string::npos ? std::string() : trimmed(line.substr(space + 1));
        return word;
    };
    instruction.word = takeWord();
    if (instruction.word == "favorite") {
        instruction.favorite = true;
        instruction.word = takeWord();
    }
    size_t start = 0;
    while (!line.empty()) {
        // A bar separates only with a space on each side, so a title or an address may contain a
        // bare '|'. An empty field in the middle needs two spaces, as in 'Mail |  | pw': the
        // search resumes after the three characters of the first separator, and the next one must
        // bring its own leading space.
        const auto bar = line.find(" | ", start);
        instruction.fields.push_back(trimmed(line.substr(start, bar == std::string::npos ? bar : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 3;
    }
    return instruction;
}

// A one-page PDF: a filled square.
std::string onePagePDF() {
    // The objects refer to each other by their position in this list, counted from 1: catalogue,
    // page tree, page, content. The length 34 is that of the drawing line with its line end and
    // has to be recounted when the line changes. The shape is centred: 40 + 120 + 40 fills the
    // width of 200, and 60 + 140 + 60 the height of 260.
    return kestrin::test::pdfFromObjects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 260] /Contents 4 0 R >>",
        "<< /Length 34 >>\nstream\n0.2 0.4 0.8 rg 40 60 120 140 re f\n\nendstream",
    });
}

// Red by default for picture documents; addPhoto() asks for green, so that the two can be told
// apart on a screen. No value means the encoder failed.
std::optional<std::string> picturePNG(const platform::UIColor& colour = platform::UIColor::redColor()) {
    auto context = platform::CGContext::createBitmap(40, 30);
    context->setFillColor(colour);
    context->fillRect({{0, 0}, {40, 30}});
    auto bytes = platform::ImageEncoder::png(*context->makeImage());
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// A photo of a card on a dark table: a blue card with a light stripe.
std::string cardPhotoJPEG() {
    // The card spans 120 to 520 across and 130 to 380 down in a 640x480 picture, so a margin of
    // the dark table shows on all four sides. A failed encoding gives an empty string, which
    // addDeviceFile() reports.
    auto context = platform::CGContext::createBitmap(640, 480);
    context->setFillColor(platform::UIColor::darkGrayColor());
    context->fillRect({{0, 0}, {640, 480}});
    context->setFillColor(platform::UIColor::blueColor());
    context->fillRect({{120, 130}, {400, 250}});
    context->setFillColor(platform::UIColor::whiteColor());
    context->fillRect({{120, 170}, {400, 40}});
    auto bytes = platform::ImageEncoder::jpeg(*context->makeImage(), 0.9);
    if (!bytes) return {};
    return std::string(bytes->begin(), bytes->end());
}

// "YYYY-MM-DD HH:MM" in UTC as seconds since 1970; none when malformed.
std::optional<double> parseDate(const std::string& text) {
    std::tm parts{};
    // Catches anything after the minutes: '2024-03-05 14:30' converts exactly five values,
    // '2024-03-05 14:30Z' converts a sixth and is refused.
    char rest = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                    &parts.tm_hour, &parts.tm_min, &rest) != 5)
        return std::nullopt;
    // Checked on the numbers as typed, before they are shifted below. Starting at 1971 keeps the
    // time after the epoch.
    if (parts.tm_year < 1971 || parts.tm_mon < 1 || parts.tm_mon > 12 || parts.tm_mday < 1 || parts.tm_mday > 31 ||
        parts.tm_hour > 23 || parts.tm_min > 59)
        return std::nullopt;
    // A tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2. timegm reads
    // the parts as UTC; mktime would apply the machine's time zone and give the same recipe
    // different times on different machines.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return static_cast<double>(timegm(&parts));
}

// Fills the unlocked main vault, one instruction after the other.
class RecipeBuilder {
public:
    // The folder must exist already and is removed by the caller; the builder only writes the
    // files of 'picture' and 'pdf' lines into it.
    explicit RecipeBuilder(std::filesystem::path incoming) : incoming_(std::move(incoming)) {}

    // Answers an error text, empty on success.
    std::string apply(const Instruction& instruction) {
        // The words up to 'background' make no new item and come before the category check, so
        // 'date', 'switch' or 'camera' lines may open a recipe. Those that need a category or an
        // item test for it themselves.
        if (instruction.word == "category") return addCategory(instruction);
        if (instruction.word == "open") return openCategory();
        if (instruction.word == "date") return setDate(instruction);
        if (instruction.word == "longnote") return addLongNote(instruction);
        if (instruction.word == "field") return setField(instruction);
        if (instruction.word == "formnames") return setFormNames(instruction);
        if (instruction.word == "camera" || instruction.word == "frontcamera" || instruction.word == "library" ||
            instruction.word == "files")
            return addDeviceFile(instruction);
        if (instruction.word == "photo") return addPhoto();
        if (instruction.word == "switch") return setSwitch(instruction);
        if (instruction.word == "background") return setBackground(instruction);
        // From here on the word has to be an item. An unknown word gets this message too while
        // there is no category; after a category line it is reported as unknown.
        if (!category_) return "'" + instruction.word + "' needs a category line before it";
        std::shared_ptr<kestrin::ItemInterationController> item;
        if (instruction.word == "note") {
            // The numbers are positions in the line's fields; position 0 is the title, which
            // templateItem() sets itself.
            item = templateItem(kNoteTemplate, instruction, {{1, "Note"}});
        } else if (instruction.word == "login") {
            item = templateItem(kWebLoginTemplate, instruction, {{1, "Username"}, {2, "Password"}, {3, "Url"}});
        } else if (instruction.word == "card") {
            item = templateItem(kCreditCardTemplate, instruction, {{1, "Card Holder"}, {2, "Card Number"}});
        } else if (instruction.word == "picture") {
            auto png = picturePNG();
            if (!png) return "the picture could not be drawn";
            item = fileItem(instruction, *png);
        } else if (instruction.word == "pdf") {
            item = fileItem(instruction, onePagePDF());
        } else {
            return "unknown instruction '" + instruction.word + "'";
        }
        if (!item) return "the " + instruction.word + " could not be made";
        // Set for item lines only, so 'field', 'longnote' and 'formnames' keep working on this
        // item even when other lines, a new category among them, stand in between.
        lastItem_ = item;
        // The item is already stored at this point, so the favourite mark needs a commit of its
        // own.
        if (instruction.favorite) {
            item->setFavorite(true);
            if (!item->commitChangesWithChangeNotification(false)) return "the favourite could not be stored";
        }
        return {};
    }

private:
    using FieldNames = std::vector<std::pair<size_t, const char*>>;

    // A file of the device around the app: the camera's next picture, a photo
    // of the library, or a document of the "Files" provider.
    std::string addDeviceFile(const Instruction& instruction) {
        // A name with a slash is refused, so the file lands directly in the device folder chosen
        // below.
        const auto name = instruction.field(0);
        if (!name || name->empty() || name->find('/') != std::string::npos) return "a device file needs a plain name";
        std::filesystem::path folder;
        std::string bytes;
        if (instruction.word == "camera" || instruction.word == "frontcamera") {
            folder = platform::AVCaptureDevice::folderForPosition(instruction.word == "camera"
                                                                      ? platform::AVCaptureDevicePosition::Back
                                                                      : platform::AVCaptureDevicePosition::Front);
            bytes = cardPhotoJPEG();
        } else if (instruction.word == "library") {
            folder = platform::PhotoLibrary::folder();
            bytes = cardPhotoJPEG();
        } else {
            folder = platform::UIDocumentPickerViewController::providerFolder();
            bytes = onePagePDF();
        }
        if (bytes.empty()) return "the " + instruction.word + " file could not be drawn";
        std::error_code error;
        // The error is not looked at here: if the folder could not be made, the file does not
        // open, and the state of the stream after the write reports it.
        std::filesystem::create_directories(folder, error);
        std::ofstream out(folder / *name, std::ios::binary);
        out << bytes;
        return out ? std::string() : "the " + instruction.word + " file could not be written";
    }

    // A setting of the user defaults turned on or off ("WrongPasswordActivated").
    std::string setBackground(const Instruction& instruction) {
        const auto name = instruction.field(0);
        if (!category_) return "'background' needs a category line before it";
        if (!name || name->empty()) return "'background' needs a picture name";
        // The name is handed on as it stands in the recipe; nothing here checks that a picture of
        // that name exists.
        category_->setBackgroundForiPad(*name);
        if (!category_->commitChangesWithChangeNotification(false)) return "the background could not be stored";
        return {};
    }

    std::string setSwitch(const Instruction& instruction) {
        const auto key = instruction.field(0);
        const auto value = instruction.field(1);
        // Only the exact words 'on' and 'off' are taken, so a misspelt value stops the recipe
        // rather than reading as off. The key is not checked against the known settings.
        if (!key || key->empty() || !value || (*value != "on" && *value != "off"))
            return "a switch needs a key and on or off";
        platform::NSUserDefaults::standardUserDefaults()->setBool(*value == "on", *key);
        return {};
    }

    std::string addCategory(const Instruction& instruction) {
        const auto name = instruction.field(0);
        if (!name) return "a category needs a name";
        auto store = kestrin::ContextManagement::sharedInstance()->availableDefaultContext();
        if (!store) return "the vault's store is not open";
        // One more than the highest order in use, so the categories stand in the order of their
        // recipe lines.
        auto category = kestrin::CategoryInteractionController::CatICNewinMoc(
            store->moc(), kestrin::CategoryInteractionController::maxCategoryOrder() + 1.0);
        if (!category) return "the category could not be made";
        category->setName(*name);
        const auto password = instruction.field(1);
        // The protection mark is part of the category's first commit; the password itself follows
        // once the category is stored.
        if (password) category->setDoubleProtected(true);
        if (!category->commitChangesWithChangeNotification(false)) return "the category could not be stored";
        // Changed only once the category is stored. The item count restarts with it, so the first
        // item of each category gets place 1.
        category_ = category;
        itemsInCategory_ = 0;
        if (password) {
            // The category password is set without naming a category, so the new one is made the
            // current one first. This also replaces the category that an earlier 'open' line
            // chose.
            kestrin::CurrentCategoryManager::sharedInstance()->setCurrentCategoryIC(category_);
            if (!kestrin::PasswordClass::categoryPassword()->setPasswordForTheFirstTime(
                    *password, std::string(kestrin::PasswordTypes::kFourDigit), "", "", "", ""))
                return "the category password could not be set";
        }
        return {};
    }

    // The virtual clock stands at the date until the next date line; the
    // cards are drawn on the real clock afterwards (finishVault).
    std::string setDate(const Instruction& instruction) {
        // A date holds one space but no ' | ', so it arrives whole in field 0: 'date 2024-03-05
        // 14:30' gives "2024-03-05 14:30".
        const auto date = instruction.field(0) ? parseDate(*instruction.field(0)) : std::nullopt;
        if (!date) return "a date reads YYYY-MM-DD HH:MM";
        platform::Clock::useVirtual(*date);
        return {};
    }

    // The item's place in its category, as its orders: the random step a new
    // item takes would make the stored sizes differ from one vault to the next.
    void placeInCategory(kestrin::ItemInterationController& item) {
        // Counted up before use, so places start at 1. The callers place an item before they
        // commit it, so that the orders are stored with it.
        const double place = ++itemsInCategory_;
        item.setOrder(place);
        item.setAllOrder(place);
        item.setFavoriteOrder(place);
    }

    std::string openCategory() {
        if (!category_) return "'open' needs a category line before it";
        kestrin::CurrentCategoryManager::sharedInstance()->setCurrentCategoryIC(category_);
        return {};
    }

    std::shared_ptr<kestrin::ItemInterationController> templateItem(const char* templateID,
                                                                    const Instruction& instruction,
                                                                    const FieldNames& names) {
        // The templates are in the configuration store, apart from the vault; the new item is made
        // in the recipe's current category with the template as its model.
        auto config = kestrin::ContextManagement::sharedInstance()->availableConfigContext();
        if (!config) return nullptr;
        auto model = kestrin::ItemInterationController::initWithItem(
            kestrin::ContextManagement::sharedInstance()->itemInContextWithItemID(*config, templateID));
        auto item = kestrin::ItemInterationController::createNewItemInterationControllerIntoCatIC(category_, model);
        if (!item || !item->setTitle(instruction.field(0))) return nullptr;
        // Values the line leaves out are skipped: 'login Mail | ann' sets Username and leaves
        // Password and Url as the template has them. A refused value gives up the item, and
        // apply() then reports that the login could not be made.
        for (const auto& [index, name] : names)
            if (auto value = instruction.field(index); value && !item->setValueForFieldName(value, name))
                return nullptr;
        placeInCategory(*item);
        return item->commitChangesWithChangeNotification(false) ? item : nullptr;
    }

    std::shared_ptr<kestrin::ItemInterationController> fileItem(const Instruction& instruction,
                                                                const std::string& content) {
        const auto name = instruction.field(0);
        if (!name || name->find('/') != std::string::npos) return nullptr;
        // The file takes the name given in the recipe, extension included, and the same name is
        // passed to the factory with the path.
        const auto path = incoming_ / *name;
        // The stream is a temporary that ends with this statement, so the bytes are flushed and
        // the file is closed before the factory is given its path.
        std::ofstream(path, std::ios::binary) << content;
        auto item = kestrin::ItemICFactory().createNewItemICWithFileURL(path, *name, category_);
        if (!item) return nullptr;
        placeInCategory(*item);
        if (!item->commitChangesWithChangeNotification(false)) return nullptr;
        return item;
    }

    // A note of numbered lines in the note field of the login just made,
    // longer than the item detail shows.
    std::string addLongNote(const Instruction& instruction) {
        const auto count = instruction.field(0);
        if (!lastItem_) return "'longnote' needs a login line before it";
        int lines = 0;
        // std::stoi throws on text that is no number and on one too large for an int. Both become
        // 0, as a missing count does, so the range check below answers for all of them.
        try {
            lines = count ? std::stoi(*count) : 0;
        } catch (const std::exception&) {
            lines = 0;
        }
        if (lines < 1 || lines > 1000) return "'longnote' needs a count of 1 to 1000 lines";
        std::string note;
        for (int i = 1; i <= lines; ++i) note += (i > 1 ? "\n" : "") + std::string("Line ") + std::to_string(i) + " of the note";
        if (!lastItem_->setValueForFieldName(note, "addNote")) return "the note could not be set";
        return lastItem_->commitChangesWithChangeNotification(false) ? std::string() : "the note could not be stored";
    }

    // One more field value of the item just made.
    std::string setField(const Instruction& instruction) {
        const auto name = instruction.field(0);
        const auto value = instruction.field(1);
        if (!lastItem_) return "'field' needs an item line before it";
        // An empty value counts as missing, so this instruction cannot clear a field.
        if (!name || !value) return "'field' needs a field name and a value";
        if (!lastItem_->setValueForFieldName(*value, *name)) return "the field " + *name + " could not be set";
        return lastItem_->commitChangesWithChangeNotification(false) ? std::string() : "the field could not be stored";
    }

    // The names of the web form's fields that the browser linked to the login.
    std::string setFormNames(const Instruction& instruction) {
        if (!lastItem_) return "'formnames' needs an item line before it";
        const std::pair<const char*, std::optional<std::string>> names[] = {{"Username", instruction.field(0)},
                                                                            {"Password", instruction.field(1)}};
        // Both names are written each time: with only LOGIN on the line, the name for Password is
        // passed on as none.
        for (const auto& [key, name] : names) {
            auto field = lastItem_->getFieldInteractionControllerForFieldName(key);
            if (!field) return std::string("the item has no field ") + key;
            field->setFormFieldName(name);
        }
        // The names went straight to the field controllers, so the item is told of the change
        // before it is committed.
        lastItem_->changeOccuredAndIsVisibleInThumbnail(false, false);
        platform::Error error;
        if (lastItem_->commitChangesWithChangeNotification(false, &error)) return {};
        return "the names could not be stored: " + error.localizedDescription();
    }

    // A picture taken earlier, waiting in the photo library.
    std::string addPhoto() {
        // Goes through the library's own saving call, with no file name to choose, whereas a
        // 'library' line writes a named file into the library's folder.
        const auto png = picturePNG(platform::UIColor::greenColor());
        if (!png) return "the photo could not be drawn";
        platform::Error error;
        if (!platform::PhotoLibrary::saveImageData(platform::Bytes(png->begin(), png->end()), &error))
            return "the photo could not be saved: " + error.localizedDescription();
        return {};
    }

    std::filesystem::path incoming_;
    // Null until the first category line, which is what the checks for a missing category test.
    std::shared_ptr<kestrin::CategoryInteractionController> category_;
    // The item that 'field', 'longnote' and 'formnames' change; null until an item line has
    // succeeded.
    std::shared_ptr<kestrin::ItemInterationController> lastItem_;
    int itemsInCategory_ = 0;
};

// Follows the recipe in the unlocked vault. Answers the exit status.
int fillVault(const std::string& recipePath) {
    std::ifstream recipe(recipePath);
    if (!recipe) {
        std::cerr << "kestrin_make_vault: cannot read " << recipePath << "\n";
        return 1;
    }
    std::error_code ignored;
    // The UUID gives each run its own folder, so runs at the same time do not overwrite each
    // other's files of the same name.
    const auto incoming = std::filesystem::temp_directory_path() / ("kestrin-recipe-" + kestrin::CryptoHelper::getUUID());
    std::filesystem::create_directories(incoming, ignored);
    RecipeBuilder builder(incoming);
    std::string line;
    int number = 0;
    int status = 0;
    // Stops at the first failure. Skipped lines are counted too, so the reported number is the
    // line's place in the file. Each instruction stores its own work, so what came before the
    // failing line stays in the vault.
    while (status == 0 && std::getline(recipe, line)) {
        ++number;
        auto instruction = parseLine(line);
        if (!instruction) continue;
        if (const auto failure = builder.apply(*instruction); !failure.empty()) {
            std::cerr << recipePath << ":" << number << ": " << failure << "\n";
            status = 1;
        }
    }
    // Reached after a failed instruction as well, because the loop ends through the status and not
    // by a return. The clock has to leave the recipe's last date here, before finishVault() draws
    // the cards.
    std::filesystem::remove_all(incoming, ignored);
    platform::Clock::useReal();
    return status;
}

// Unlocks the main vault, follows the recipe when there is one, then draws
// the item cards and the template previews as the end of a first
// installation does (with the template packs a launch offers), so that the
// first unlock of the app finds them ready; locks again. Answers the exit
// status.
int finishVault(const std::optional<std::string>& recipePath, bool extension) {
    // Needs the main passcode to be set up already. This is the only early return: after the
    // unlock, failures go into the status so that the lock at the end is reached.
    if (!kestrin::AuthenticationManagement::authenticateWithMainPassword(mainPasscode)) {
        std::cerr << "kestrin_make_vault: the vault could not be unlocked\n";
        return 1;
    }
    kestrin::registerItemImages(std::make_shared<kestrin::XibCardLayout>());
    int status = recipePath ? fillVault(*recipePath) : 0;
    if (status == 0) {
        kestrin::LocaleManager::updateCategoriesLocalization();
        bool drawn = false;
        bool ended = false;
        // The callback reports through the two locals while runUntil() works the main run loop for
        // up to 600 seconds. They are kept apart because drawing can end without being complete;
        // that case and a wait that runs out both leave drawn false and fail the run.
        kestrin::ThumbnailCardManager::regenerateMissingThumbnailsWithProgress(nullptr, [&](bool complete) {
            drawn = complete;
            ended = true;
        });
        platform::MainRunLoop::runUntil([&] { return ended; }, 600);
        if (!drawn) {
            std::cerr << "kestrin_make_vault: the item cards could not be drawn\n";
            status = 1;
        }
    }
    // Comes after the recipe and the drawing and while the vault is still unlocked, so the
    // exported file covers the items the recipe made.
    if (status == 0 && extension) {
        // What the app leaves for its extension: the passcode type and the
        // device identifier in the shared defaults, then the shared file.
        // (and the auto-destruction switch with them).
        kestrin::ExtensionHandOver::makeForApp()->setSharedPreferences(mainPasscodeType,
                                                                       kestrin::CryptoHelper::getDeviceID());
        if (!kestrin::ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension()) {
            std::cerr << "kestrin_make_vault: the extension's shared file could not be written\n";
            status = 1;
        }
    }
    kestrin::AuthenticationManagement::logOut();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    bool tablet = false;
    std::optional<std::string> recipe;
    std::optional<std::string> wifi;
    bool extension = false;
    bool fingerprint = false;
    // An option whose values are missing fails its own test and falls through to the usage text: a
    // final '--recipe' has no argument after it, and '--passcode' needs two. Each value is
    // consumed by ++i, so it is not read as an option itself.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tablet") == 0) {
            tablet = true;
        } else if (std::strcmp(argv[i], "--recipe") == 0 && i + 1 < argc) {
            recipe = argv[++i];
        } else if (std::strcmp(argv[i], "--wifi") == 0 && i + 1 < argc) {
            wifi = argv[++i];
        } else if (std::strcmp(argv[i], "--passcode") == 0 && i + 2 < argc) {
            mainPasscodeType = argv[++i];
            mainPasscode = argv[++i];
        } else if (std::strcmp(argv[i], "--extension") == 0) {
            extension = true;
        } else if (std::strcmp(argv[i], "--fingerprint") == 0) {
            fingerprint = true;
        } else if (std::strcmp(argv[i], "--auto-destruction") == 0) {
            // Written while the arguments are read, unlike the other options, which are only noted
            // here and acted on below.
            platform::NSUserDefaults::standardUserDefaults()->setBool(true, kestrin::kSecurityAutodestructKey);
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    // The setup below waits on the main run loop, which has to belong to this thread before the
    // stores start and the cards are drawn.
    platform::MainRunLoop::makeCurrentThreadMain();
    if (tablet || wifi) {
        // Starts from the default profile, so '--wifi lo' alone changes only the interface and
        // keeps the default screen. It is saved for the later runs on this device folder and
        // reloaded for this one, before the stores open.
        platform::DeviceProfile profile;
        if (tablet) {
            profile.idiom = platform::DeviceProfile::Idiom::Pad;
            profile.screenWidth = 768;
            profile.screenHeight = 1024;
            profile.model = "iPad";
        }
        if (wifi) profile.wifiInterface = *wifi;
        if (!platform::DeviceProfile::save(profile)) return 1;
        platform::DeviceProfile::reload();
    }
    kestrin::ContextManagement::sharedInstance()->startAllDB();
    const std::string pin = kestrin::PasswordTypes::kFourDigit;
    // The stores must be started by now. The main passcode comes before the fingerprint step,
    // which keeps the same passcode, and before finishVault(), which unlocks with it.
    if (!kestrin::PasswordClass::mainPassword()->setPasswordForTheFirstTime(mainPasscode, mainPasscodeType, "", "", "",
                                                                            "")) {
        std::cerr << "kestrin_make_vault: the main passcode could not be set up\n";
        return 1;
    }
    // The decoy vault gets only its passcode here; a recipe fills the main vault alone.
    if (!kestrin::PasswordClass::fakePassword()->setPasswordForTheFirstTime(std::string("1357"), pin, "", "", "", "")) {
        std::cerr << "kestrin_make_vault: the decoy passcode could not be set up\n";
        return 1;
    }
    if (fingerprint && !kestrin::TouchIDManager::activateTouchIDWithPassword(mainPasscode)) {
        std::cerr << "kestrin_make_vault: the passcode could not be kept for the fingerprint\n";
        return 1;
    }
    // A failure ends the run before the flags below are written, so a half-made vault is not
    // marked as past its first launch.
    if (const int status = finishVault(recipe, extension); status != 0) return status;
    const auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // What the end of a first installation writes: no welcome over the door.
    defaults->setBool(true, "isNotFirstLaunch");
    defaults->setBool(true, "welcomeScreenKestrin3");
    defaults->setBool(true, "welcomeScreenWithings");
    // The settings have to reach the disk, as the app reads them in another process; if they do
    // not, the run counts as failed.
    return defaults->synchronize() ? 0 : 1;
}
