// The templates of the Find/Add, authorization, user-details and About windows, read back from
// the resources linked into this program and from the windows made of them: the dialog's
// frame, size and font, and each control's id, kind, text, place and style in template order.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/about_ids.h"
#include "dialogs/authorization_ids.h"
#include "dialogs/details_ids.h"
#include "dialogs/find_add_ids.h"
#include "resources/resource_ids.h"
#include "tests/win32/dialogs_support.h"
#include "tovi_version.h"
#include "ui/window_state.h"

namespace {

// One control as the template should give it, with place and size in dialog units, not pixels. An
// id of -1 marks labels and frames that share that id, so only their position in the order
// identifies them.
struct ExpectedControl {
  int id;
  const char* kind;
  const char* text;
  int x, y, width, height;
  DWORD style;    // bits that must be set (for buttons and statics the kind bits are compared whole)
  DWORD exStyle;  // extended bits that must be set
};

// The head of one template and its controls. The list must follow the template's order, because
// the windows are compared one after the other.
struct ExpectedDialog {
  int id;
  const char* title;
  int width, height;
  DWORD style;  // the whole window style of the template, font bit included
  DWORD exStyle;
  std::vector<ExpectedControl> controls;
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// What all five dialogs have in common. WS_VISIBLE is left out, so the entries that add it are the
// ones that appear on creation; the others stay hidden until their opener shows them.
constexpr DWORD kDialog = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// The reason can be scrolled and reached with Tab but not edited.
constexpr DWORD kReasonBox = kChild | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
constexpr DWORD kField = kChild | WS_TABSTOP;

// The same table serves both tests: the first compares the raw resource head, the second the
// windows created from it. A null text leaves the wording unchecked, while an empty string demands
// an empty control.
const ExpectedDialog kDialogs[] = {
    {IDD_FIND_ADD,
     "Tovi - Find/Add Contacts",
     360,
     159,
     kDialog | DS_CENTER | WS_VISIBLE | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
     0,
     {
         {-1, "Button", "", 7, 7, 130, 31, kChild | BS_GROUPBOX, 0},
         {IDC_FIND_BY_UIN, "Button", "ICQ #", 13, 7, 35, 10, kChild | BS_AUTORADIOBUTTON, 0},
         {-1, "Button", "", 7, 73, 130, 62, kChild | BS_GROUPBOX, 0},
         {-1, "Button", "", 7, 40, 130, 30, kChild | BS_GROUPBOX, 0},
         {IDC_FIND_BY_EMAIL, "Button", "Email Adress", 13, 40, 56, 10, kChild | BS_AUTORADIOBUTTON, 0},
         {IDC_FIND_BY_NAME, "Button", "Name", 13, 73, 35, 10, kChild | BS_AUTORADIOBUTTON, 0},
         {IDC_FIND_UIN, "Edit", "", 13, 18, 117, 12, kField | ES_NUMBER, WS_EX_STATICEDGE},
         {IDC_FIND_EMAIL, "Edit", "", 13, 51, 117, 12, kField, WS_EX_STATICEDGE},
         {-1, "Static", "Nick:", 13, 86, 18, 8, kChild | SS_LEFT, 0},
         {IDC_FIND_NICKNAME, "Edit", "", 34, 84, 96, 12, kField, WS_EX_STATICEDGE},
         {-1, "Static", "First:", 13, 102, 16, 8, kChild | SS_LEFT, 0},
         {IDC_FIND_FIRST, "Edit", "", 34, 100, 96, 12, kField, WS_EX_STATICEDGE},
         {-1, "Static", "Last:", 13, 118, 16, 8, kChild | SS_LEFT, 0},
         {IDC_FIND_LAST, "Edit", "", 34, 116, 96, 12, kField, WS_EX_STATICEDGE},
         {IDC_FIND_SEARCH, "Button", "Search", 13, 139, 117, 14, kChild | BS_PUSHBUTTON, 0},
         {IDC_FIND_RESULTS, "SysListView32", "", 145, 10, 203, 125,
          kField | LVS_REPORT | LVS_SINGLESEL | LVS_SORTASCENDING, WS_EX_STATICEDGE},
         {IDC_FIND_ADD, "Button", "Add to list", 225, 138, 117, 14, kChild | BS_PUSHBUTTON, 0},
     }},
    {IDD_AUTH_REQUEST,
     "Authorization Request",
     259,
     101,
     kDialog,
     0,
     {
         {IDC_AUTH_REASON, "Edit", "", 56, 26, 191, 46, kReasonBox, 0},
         {IDC_AUTH_GRANT, "Button", "&Authorize", 77, 79, 52, 15, kChild | BS_DEFPUSHBUTTON, 0},
         {IDC_AUTH_DENY, "Button", "&Deny", 137, 79, 50, 14, kChild | BS_PUSHBUTTON, 0},
         {IDC_AUTH_UIN, "Static", "Static", 57, 10, 145, 10, kChild | SS_LEFT, 0},
         {-1, "Static", "Reason:", 15, 25, 32, 12, kChild | SS_LEFT, 0},
         {IDC_AUTH_CLOSE, "Button", "&Close", 198, 79, 50, 14, kChild | BS_PUSHBUTTON, 0},
         {-1, "Static", "Uin:", 16, 10, 32, 12, kChild | SS_LEFT, 0},
         {IDC_AUTH_ADD, "Button", "Add &to contact", 9, 78, 58, 15, kChild | BS_PUSHBUTTON, 0},
     }},
    {IDD_AUTH_REPLY,
     "Authorization Reply",
     218,
     94,
     kDialog,  // shown by its opener, without taking the keyboard
     0,
     {
         {IDC_AUTH_REASON, "Edit", "", 53, 25, 147, 36, kReasonBox, 0},
         {IDC_AUTH_GRANT, "Button", "&Okay", 84, 71, 50, 13, kChild | BS_PUSHBUTTON, 0},
         {IDC_AUTH_UIN, "Static", "Static", 54, 6, 145, 9, kChild | SS_LEFT, 0},
         {IDC_AUTH_RESULT, "Static", "", 54, 15, 145, 9, kChild | SS_LEFT, 0},
         {-1, "Static", "Reason:", 13, 25, 32, 12, kChild | SS_LEFT, 0},
         {-1, "Static", "Uin:", 13, 6, 32, 12, kChild | SS_LEFT, 0},
     }},
    {IDD_DETAILS,
     "User Details",  // named for the contact once it opens
     157,
     73,
     kDialog | DS_CENTER | WS_VISIBLE,
     0,
     {
         {-1, "Static", "Uin:", 7, 7, 46, 8, kChild | SS_LEFT, 0},
         {IDC_DETAILS_UIN, "Static", "", 57, 6, 86, 8, kChild | SS_LEFT, 0},
         {-1, "Static", "E-Mail", 7, 19, 46, 8, kChild | SS_LEFT, 0},
         {IDC_DETAILS_EMAIL, "Static", "", 57, 20, 86, 8, kChild | SS_LEFT, 0},
         {-1, "Static", "Nickname:", 7, 31, 46, 8, kChild | SS_LEFT, 0},
         {IDC_DETAILS_NICKNAME, "Static", "", 57, 30, 86, 8, kChild | SS_LEFT, 0},
         {-1, "Static", "First Name:", 7, 43, 46, 8, kChild | SS_LEFT, 0},
         {IDC_DETAILS_FIRST, "Static", "", 57, 44, 86, 8, kChild | SS_LEFT, 0},
         {-1, "Static", "Last Name:", 7, 55, 46, 8, kChild | SS_LEFT, 0},
         {IDC_DETAILS_LAST, "Static", "", 57, 54, 86, 8, kChild | SS_LEFT, 0},
     }},
    // Only the version line's wording is fixed; the others are checked for place and kind.
    {IDD_ABOUT,
     "About Tovi",
     216,
     137,
     kDialog | DS_CENTER,
     WS_EX_TOOLWINDOW,
     {
         {IDC_ABOUT_CLOSE, "Button", "Close", 159, 116, 50, 14, kChild | BS_PUSHBUTTON, 0},
         {-1, "Static", nullptr, 42, 7, 127, 8, kChild | SS_CENTER, 0},
         {-1, "Static", nullptr, 91, 15, 28, 8, kChild | SS_CENTER, 0},
         {-1, "Static", nullptr, 50, 23, 110, 8, kChild | SS_CENTER, 0},
         {-1, "Static", nullptr, 30, 39, 151, 8, kChild | SS_CENTER, 0},
         {-1, "Static", nullptr, 98, 31, 14, 8, kChild | SS_CENTER, 0},
         {-1, "Static", "Tovi Version " TOVI_VERSION_TEXT, 79, 84, 53, 8, kChild | SS_CENTER, 0},
         {-1, "Static", nullptr, 101, 93, 8, 8, kChild | SS_CENTER, 0},
         {-1, "Static", nullptr, 71, 103, 69, 8, kChild | SS_CENTER, 0},
     }},
};

// The dialog head of an extended template: styles, size, title and font.
struct TemplateHead {
  // The zero defaults are also what a missing or unreadable template gives back, so it fails the
  // comparisons instead of stopping the program.
  DWORD style = 0, exStyle = 0;
  int items = 0, width = 0, height = 0;
  std::wstring title, font;
  int points = 0;
};

// Steps over a menu or class entry, which takes three forms: 0xFFFF and an ordinal are two words,
// a lone zero word means none and is one, and a name is its characters plus a terminator, so a
// name of four letters takes five words.
const WORD* SkipNameOrOrdinal(const WORD* p) {
  if (*p == 0xFFFF) return p + 2;
  while (*p) ++p;
  return p + 1;
}

// Reads the head straight from the resource, since a created window no longer shows all of it,
// such as the font's point size as written. The fixed part is 13 words long, and everything after
// it has to be walked because the entries vary in length.
TemplateHead ReadTemplate(int id) {
  TemplateHead head;
  HRSRC found = FindResourceA(g_windows.instance, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));  // RT_DIALOG
  if (!found) return head;
  // The memory belongs to the loaded module and stays valid with it, so nothing is freed and the
  // strings are copied into head.
  const auto* p = static_cast<const WORD*>(LockResource(LoadResource(g_windows.instance, found)));
  // An extended template starts with version 1 and the mark 0xFFFF. The older format has its style
  // there, so the offsets below would not fit it.
  if (p[0] != 1 || p[1] != 0xFFFF) return head;  // not an extended template
  // Words 2 and 3 hold the help id. The extended style comes before the style here, each two words
  // long.
  head.exStyle = *reinterpret_cast<const DWORD*>(p + 4);
  head.style = *reinterpret_cast<const DWORD*>(p + 6);
  head.items = p[8];
  // Words 9 and 10, the position, are skipped. Sizes are signed 16-bit values, hence the cast.
  head.width = short(p[11]);
  head.height = short(p[12]);
  const WORD* q = SkipNameOrOrdinal(SkipNameOrOrdinal(p + 13));  // menu, class
  head.title = reinterpret_cast<const wchar_t*>(q);
  // Moves past the title and its terminating zero word; an empty title still takes that one word.
  q += head.title.size() + 1;
  // The font fields exist only when this bit is set; without it the words here already belong to
  // the controls.
  if (head.style & DS_SETFONT) {
    head.points = q[0];
    // q[0] is the point size, q[1] the weight, and q[2] packs the italic and charset bytes, so the
    // face name starts at q + 3.
    head.font = reinterpret_cast<const wchar_t*>(q + 3);  // after weight, italic and charset
  }
  return head;
}

// Widens byte by byte without a code page, which is right only for ASCII text such as the titles
// in the table.
std::wstring Wide(const char* text) { return std::wstring(text, text + strlen(text)); }

// Handles nothing, so the dialog stays as the template made it. The real procedures would change
// it, for example by putting a Uin in place of the text "Static".
INT_PTR CALLBACK Inert(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST(DialogTemplates, DialogFramesSizesAndFonts) {
  for (const ExpectedDialog& expected : kDialogs) {
    SCOPED_TRACE(expected.title);
    TemplateHead head = ReadTemplate(expected.id);
    EXPECT_EQ(head.style, expected.style);
    EXPECT_EQ(head.exStyle, expected.exStyle);
    EXPECT_EQ(head.width, expected.width);
    EXPECT_EQ(head.height, expected.height);
    EXPECT_EQ(head.title, Wide(expected.title));
    EXPECT_EQ(head.points, 8);
    EXPECT_EQ(head.font, L"MS Shell Dlg");
    // Checks the count the template declares, which also tells a missing table entry from a
    // control that was not created.
    EXPECT_EQ(head.items, int(expected.controls.size()));
  }
}

TEST(DialogTemplates, ControlsInTemplateOrder) {
  for (const ExpectedDialog& expected : kDialogs) {
    SCOPED_TRACE(expected.title);
    HWND dialog = CreateDialogParamA(g_windows.instance, MAKEINTRESOURCEA(expected.id), nullptr, Inert, 0);
    ASSERT_TRUE(dialog);
    // The dialog manager creates controls in template order and the first child is the first of
    // them, so following GW_HWNDNEXT walks the template.
    HWND control = GetWindow(dialog, GW_CHILD);
    for (const ExpectedControl& c : expected.controls) {
      SCOPED_TRACE(testing::Message() << "control " << c.id << " at " << c.x << "," << c.y);
      // Stops here if the window has fewer controls than the table, before the null handle is
      // used.
      ASSERT_TRUE(control);
      EXPECT_EQ(GetDlgCtrlID(control), c.id);
      char kind[32] = {};
      GetClassNameA(control, kind, sizeof kind);
      // Window class names ignore case, so their spelling in the template does not matter.
      EXPECT_STRCASEEQ(kind, c.kind);
      if (c.text) {
        EXPECT_EQ(TextOf(control), c.text);
      }
      // Place and size are converted apart, as the dialog manager does, so rounding agrees.
      RECT expected = {c.x, c.y, c.width, c.height};
      // The rectangle holds width and height in right and bottom at this point. With a base width
      // of 6, an x of 7 and a width of 35 are 10.5 and 52.5 pixels and get rounded one by one,
      // while an edge at 42 would be exactly 63, so converting edges could be a pixel off.
      MapDialogRect(dialog, &expected);
      // Only now do right and bottom become edges, as EqualRect needs them.
      expected.right += expected.left;
      expected.bottom += expected.top;
      RECT actual;
      GetWindowRect(control, &actual);
      // Turns screen coordinates into the dialog's client coordinates; a RECT is treated as its
      // two corner points, hence the count of 2.
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
      EXPECT_TRUE(EqualRect(&expected, &actual));
      DWORD style = DWORD(GetWindowLongA(control, GWL_STYLE));
      const DWORD exStyle = DWORD(GetWindowLongA(control, GWL_EXSTYLE));
      // The dialog manager draws a bordered edit box with a sunken edge instead.
      if (std::string(c.kind) == "Edit" && (exStyle & WS_EX_CLIENTEDGE)) style |= WS_BORDER;
      // Only the listed bits must be present, because the system may add others of its own.
      EXPECT_EQ(style & c.style, c.style);
      EXPECT_EQ(exStyle & c.exStyle, c.exStyle);
      // No control starts a group: the three radio buttons are one group.
      EXPECT_FALSE(style & WS_GROUP);
      if (std::string(c.kind) == "Button") {
        // Button kinds are numbers, not separate bits: BS_AUTORADIOBUTTON is 9 and contains
        // BS_DEFPUSHBUTTON, which is 1, and BS_PUSHBUTTON is 0. The bit test above would accept
        // the wrong kind, so the whole field is compared.
        EXPECT_EQ(style & BS_TYPEMASK, c.style & BS_TYPEMASK);
      }
      if (std::string(c.kind) == "Static") {
        // SS_LEFT is 0, so the bit test alone would let a centred label pass as a left-aligned
        // one.
        EXPECT_EQ(style & SS_TYPEMASK, c.style & SS_TYPEMASK);
      }
      control = GetWindow(control, GW_HWNDNEXT);
    }
    // After the last table entry the walk must have run out of siblings, which catches a control
    // the table does not know.
    EXPECT_FALSE(control) << "more controls than the template lists";
    DestroyWindow(dialog);
  }
}

}  // namespace
