// Halvane's setup pages on the real browser, with a user who works them by the text of their lines.
#pragma once

#include "Halvane/FrontPage.h"
#include "Halvane/String.h"
#include "LorimelDxe/Browser/Driver.h"
#include "Support/BootTest.h"
#include "Support/ScriptedConsole.h"

#include <Library/PlatformBdsLib.h>

namespace Halvane {

class SetupTest : public BootTest {
 protected:
  explicit SetupTest(SCRIPTED_CONSOLE_OPTIONS Options = {}) : Console{std::move(Options)} {
    EXPECT_SUCCESS(DriverImageEntry(Lorimel::gLorimelImage, gImageHandle, gST));
    RegisterBdsStrings();
    EXPECT_SUCCESS(BuildFrontPage(/*InitHiiData=*/true));
  }

  // Plays the script from the front page on. True when the setup menus were left.
  bool RunSetup(UINT16 Timeout = SETUP_NO_COUNTDOWN) {
    return Console.Run([Timeout] { EnterSetupMenus(Timeout, /*AllConnected=*/false); });
  }

  // Script steps: the highlight goes down, and round, to a line that holds the text.
  ScriptedConsole& MoveTo(const std::string& Text, UINTN MovesLeft = 200) {
    return Console.Check([=, this] {
      if (HighlightedLine().find(Text) == std::string::npos) {
        ASSERT_NE(MovesLeft, 0U) << "no line " << Text << " on\n" << Console.Text();
        Console.Press(KEY_DOWN);
        MoveTo(Text, MovesLeft - 1);
      }
    });
  }
  ScriptedConsole& Choose(const std::string& Text) { return MoveTo(Text).Press(KEY_ENTER); }

  // A script step: the menu has just these lines, apart from empty ones.
  ScriptedConsole& ExpectMenu(const std::vector<std::string>& Lines) {
    return Console.Check([=, this] { EXPECT_EQ(MenuLines(), Lines) << Console.Text(); });
  }

  std::vector<std::string> MenuLines() const {
    std::vector<std::string> Lines;
    for (INT32 Row = 0; Row < Console.Size().Rows; ++Row) {
      if (std::string Line = MenuLine(Row); !Line.empty()) {
        Lines.push_back(std::move(Line));
      }
    }
    return Lines;
  }

  std::string HighlightedLine() const {
    for (INT32 Row = 0; Row < Console.Size().Rows; ++Row) {
      for (UINTN Column = 0; IsMenuRow(Row) && Column < MenuColumns(); ++Column) {
        if (Console.At(Column, Row).Attribute == HIGHLIGHT) {
          return MenuLine(Row);
        }
      }
    }
    return {};
  }

  ScriptedConsole Console;

 private:
  static constexpr UINT8 HIGHLIGHT = EFI_TEXT_ATTR(EFI_LIGHTGRAY, EFI_BLACK);

  UINTN MenuColumns() const { return Console.Size().Columns * 2 / 3 + 1; }
  bool IsMenuRow(UINTN Row) const {
    return Console.At(Console.Size().Columns - 2, Row).Attribute >> 4 == EFI_LIGHTGRAY;
  }

  // The ASCII words of a row's prompt and value, with one blank between them.
  std::string MenuLine(UINTN Row) const {
    std::string Line;
    for (UINTN Column = 0; IsMenuRow(Row) && Column < MenuColumns(); ++Column) {
      const CHAR16 Character = Console.At(Column, Row).Character;
      if (Character < 0x80 && (Character != u' ' || (!Line.empty() && Line.back() != ' '))) {
        Line += static_cast<char>(Character);
      }
    }
    return Line.substr(0, Line.find_last_not_of(' ') + 1);
  }
};

}  // namespace Halvane
