#pragma once
// The icon catalogue. Screens name icons by the code points of the UI toolkit's Material
// Icons numbering; the catalogue maps each of them, by meaning, to a glyph of the bundled
// Material Icons font and renders it at any size and colour (code points above U+FFFF
// included).

#include "shell/design/AppPalette.h"

#include <QFont>
#include <QIcon>
#include <QList>
#include <QPixmap>

#include <optional>

class QPainter;
class QRectF;

namespace tamsora {

struct IconEntry {
    char32_t code;  // the code point screens use
    char32_t glyph;  // the glyph in the bundled font
    const char* name;  // the toolkit's name of the code point
    const char* glyphName;  // the font's name of the glyph
    bool mirrorsInRtl;  // points a direction, so it flips in right-to-left layouts
};

class AppIcons {
public:
    // Loads the bundled font once; false (and an error line) when it cannot be loaded.
    static bool ensureLoaded();
    static QString fontFamily();
    static QFont font(double pixelSize);

    static const QList<IconEntry>& entries();
    static const IconEntry* find(char32_t code);
    static std::optional<char32_t> glyphFor(char32_t code);

    // Draws the icon centred in `rect`, as large as the rect's shorter side. An unknown code
    // point draws nothing (and is logged once).
    static void paint(QPainter& painter, const QRectF& rect, char32_t code, const QColor& color,
                      bool rightToLeft = false);
    static QPixmap pixmap(char32_t code, int size, const QColor& color, double devicePixelRatio = 1.0,
                          bool rightToLeft = false);
    // An icon drawn at whatever size it is asked for; a token colour is read from the current
    // palette at every paint, so it follows theme changes. Disabled icons draw at 38 %.
    static QIcon icon(char32_t code, ColorRef color = ColorRef(&AppPalette::textPrimary));
};

// The code points the screens use, by the toolkit's names.
namespace icons {
inline constexpr char32_t accessTime = 0xE03A;
inline constexpr char32_t accountBalance = 0xE040;
inline constexpr char32_t accountBalanceWallet = 0xE041;
inline constexpr char32_t accountBox = 0xE042;
inline constexpr char32_t add = 0xE047;
inline constexpr char32_t allInclusive = 0xE07E;
inline constexpr char32_t anchor = 0xE084;
inline constexpr char32_t archive = 0xE091;
inline constexpr char32_t arrowBack = 0xE092;
inline constexpr char32_t arrowDownward = 0xE097;
inline constexpr char32_t aspectRatio = 0xE0A3;
inline constexpr char32_t attachMoney = 0xE0B2;
inline constexpr char32_t autoAwesome = 0xE0B7;
inline constexpr char32_t badge = 0xE0C8;
inline constexpr char32_t book = 0xE0EF;
inline constexpr char32_t calendarToday = 0xE122;
inline constexpr char32_t cancel = 0xE139;
inline constexpr char32_t cardMembership = 0xE13F;
inline constexpr char32_t category = 0xE148;
inline constexpr char32_t check = 0xE156;
inline constexpr char32_t checkCircle = 0xE159;
inline constexpr char32_t checkCircleOutline = 0xE15A;
inline constexpr char32_t chevronRight = 0xE15F;
inline constexpr char32_t childCare = 0xE160;
inline constexpr char32_t clear = 0xE168;
inline constexpr char32_t close = 0xE16A;
inline constexpr char32_t computer = 0xE185;
inline constexpr char32_t contentCopy = 0xE190;
inline constexpr char32_t creditCard = 0xE19F;
inline constexpr char32_t deleteOutline = 0xE1BB;
inline constexpr char32_t devicesOther = 0xE1CC;
inline constexpr char32_t directionsCar = 0xE1D7;
inline constexpr char32_t disabledByDefault = 0xE1E3;
inline constexpr char32_t dns = 0xE1E5;
inline constexpr char32_t edit = 0xE21A;
inline constexpr char32_t email = 0xE22A;
inline constexpr char32_t errorOutline = 0xE238;
inline constexpr char32_t event = 0xE23E;
inline constexpr char32_t fingerprint = 0xE287;
inline constexpr char32_t gridView = 0xE2EA;
inline constexpr char32_t helpOutline = 0xE30B;
inline constexpr char32_t history = 0xE314;
inline constexpr char32_t historyToggleOff = 0xE316;
inline constexpr char32_t hourglassTop = 0xE327;
inline constexpr char32_t infoOutline = 0xE33D;
inline constexpr char32_t language = 0xE366;
inline constexpr char32_t laptop = 0xE367;
inline constexpr char32_t laptopMac = 0xE369;
inline constexpr char32_t link = 0xE380;
inline constexpr char32_t list = 0xE384;
inline constexpr char32_t listAlt = 0xE385;
inline constexpr char32_t lock = 0xE3AE;
inline constexpr char32_t lockOutline = 0xE3B1;
inline constexpr char32_t logout = 0xE3B3;
inline constexpr char32_t mail = 0xE3C3;
inline constexpr char32_t moreVert = 0xE404;
inline constexpr char32_t note = 0xE449;
inline constexpr char32_t openInNew = 0xE45C;
inline constexpr char32_t person = 0xE491;
inline constexpr char32_t phone = 0xE4A2;
inline constexpr char32_t phoneAndroid = 0xE4A3;
inline constexpr char32_t phoneIphone = 0xE4AA;
inline constexpr char32_t refresh = 0xE514;
inline constexpr char32_t restore = 0xE534;
inline constexpr char32_t router = 0xE542;
inline constexpr char32_t search = 0xE567;
inline constexpr char32_t security = 0xE569;
inline constexpr char32_t star = 0xE5F9;
inline constexpr char32_t starBorder = 0xE5FA;
inline constexpr char32_t starOutline = 0xE5FD;
inline constexpr char32_t storage = 0xE609;
inline constexpr char32_t tag = 0xE640;
inline constexpr char32_t textFields = 0xE649;
inline constexpr char32_t unarchive = 0xE68B;
inline constexpr char32_t verified = 0xE699;
inline constexpr char32_t visibility = 0xE6BD;
inline constexpr char32_t visibilityOff = 0xE6BE;
inline constexpr char32_t vpnKey = 0xE6C7;
inline constexpr char32_t accountBalanceOutlined = 0xEE32;
inline constexpr char32_t addBoxOutlined = 0xEE3C;
inline constexpr char32_t adminPanelSettingsOutlined = 0xEE53;
inline constexpr char32_t archiveOutlined = 0xEE82;
inline constexpr char32_t brightness6Outlined = 0xEEF9;
inline constexpr char32_t categoryOutlined = 0xEF37;
inline constexpr char32_t contentCopyOutlined = 0xEF7F;
inline constexpr char32_t contentPasteOutlined = 0xEF82;
inline constexpr char32_t descriptionOutlined = 0xEFAE;
inline constexpr char32_t desktopWindowsOutlined = 0xEFB2;
inline constexpr char32_t devicesOutlined = 0xEFBB;
inline constexpr char32_t fileDownloadOutlined = 0xF05B;
inline constexpr char32_t fileUploadOutlined = 0xF05D;
inline constexpr char32_t groupsOutlined = 0xF0D9;
inline constexpr char32_t listAltOutlined = 0xF16C;
inline constexpr char32_t paletteOutlined = 0xF24F;
inline constexpr char32_t passwordOutlined = 0xF25E;
inline constexpr char32_t phoneAndroidOutlined = 0xF290;
inline constexpr char32_t policyOutlined = 0xF2BC;
inline constexpr char32_t privacyTipOutlined = 0xF2D0;
inline constexpr char32_t sellOutlined = 0xF353;
inline constexpr char32_t settingsOutlined = 0xF36E;
inline constexpr char32_t shieldOutlined = 0xF379;
inline constexpr char32_t timerOutlined = 0xF44A;
inline constexpr char32_t verifiedOutlined = 0xF47D;
inline constexpr char32_t viewListOutlined = 0xF498;
inline constexpr char32_t visibilityOffOutlined = 0xF4A0;
inline constexpr char32_t visibilityOutlined = 0xF4A1;
inline constexpr char32_t vpnKeyOutlined = 0xF4AA;
inline constexpr char32_t warningAmberOutlined = 0xF4AE;
inline constexpr char32_t arrowBackIosNewRounded = 0xF572;
inline constexpr char32_t chevronRightRounded = 0xF63B;
inline constexpr char32_t closeRounded = 0xF647;
inline constexpr char32_t contentCopyRounded = 0xF66C;
inline constexpr char32_t deleteForeverRounded = 0xF695;
inline constexpr char32_t devicesOtherRounded = 0xF6A7;
inline constexpr char32_t fingerprintRounded = 0xF72F;
inline constexpr char32_t importExportRounded = 0xF811;
inline constexpr char32_t infoOutlineRounded = 0xF815;
inline constexpr char32_t keyboardArrowDownRounded = 0xF82B;
inline constexpr char32_t keyboardArrowUpRounded = 0xF82E;
inline constexpr char32_t languageRounded = 0xF83F;
inline constexpr char32_t lockOutlineRounded = 0xF888;
inline constexpr char32_t logoutRounded = 0xF88B;
inline constexpr char32_t menuRounded = 0xF8B6;
inline constexpr char32_t openInNewRounded = 0xF0031;
inline constexpr char32_t personOutlineRounded = 0xF006C;
inline constexpr char32_t personRounded = 0xF0071;
inline constexpr char32_t powerSettingsNewRounded = 0xF00B8;
inline constexpr char32_t securityRounded = 0xF013E;
inline constexpr char32_t supportAgentRounded = 0xF01F5;
inline constexpr char32_t syncRounded = 0xF0207;
inline constexpr char32_t tagRounded = 0xF0216;
inline constexpr char32_t warningAmberRounded = 0xF02A0;
inline constexpr char32_t warningRounded = 0xF02A1;
inline constexpr char32_t addCard = 0xF04B7;
inline constexpr char32_t numbers = 0xF0542;
inline constexpr char32_t terminal = 0xF0589;
inline constexpr char32_t wechat = 0xF05A5;
}  // namespace icons

}  // namespace tamsora
