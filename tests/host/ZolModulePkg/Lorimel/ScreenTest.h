// The browser as its user meets it: keys in, screens out.
#pragma once

#include "BrowserTest.h"
#include "LorimelDxe/Browser/Selection.h"
#include "Support/Assertions.h"

namespace Lorimel {

inline constexpr EFI_INPUT_KEY KEY_PLUS = CharKey(u'+');
inline constexpr EFI_INPUT_KEY KEY_MINUS = CharKey(u'-');

class ScreenTest : public BrowserTest {
 protected:
  static constexpr UINT8 HIGHLIGHT = EFI_TEXT_ATTR(EFI_LIGHTGRAY, EFI_BLACK);

  // Plays the script. Nothing when the browser is still showing something at its end.
  std::optional<EFI_STATUS> Show(EFI_HII_HANDLE Handle, const EFI_SCREEN_DESCRIPTOR* Area = nullptr) {
    std::optional<EFI_STATUS> Status;
    Console.Run([&] { Status = Browser->SendForm(Browser, &Handle, 1, nullptr, 0, Area, &Request); });
    return Status;
  }

  // One form with these statements. Store 1 is the driver's Data.
  std::optional<EFI_STATUS> ShowForm(const Ifr::Code& Statements, const EFI_SCREEN_DESCRIPTOR* Area = nullptr) {
    Driver.Install(OneForm(Statements));
    return Show(Driver.HiiHandle, Area);
  }

  Ifr::Code OneForm(const Ifr::Code& Statements) {
    return SetupFormSet({Driver.BufferStore(1, 64), Ifr::Form(1, Driver.Text(u"Title"), Statements)});
  }

  Ifr::QUESTION Named(const std::u16string& Prompt, Ifr::QUESTION Question) {
    Question.Prompt = Driver.Text(Prompt);
    return Question;
  }

  // Options "Item 1" to "Item <Count>" with those values.
  Ifr::Code Items(UINT8 Count) {
    Ifr::Code All;
    for (UINT8 Item = 1; Item <= Count; ++Item) {
      All += Ifr::Option(Driver.Text(PoolFormat(u"Item %d", Item).get()), U8, Item);
    }
    return All;
  }

  // The first row of the menu that has highlighted text.
  std::optional<UINTN> HighlightedRow() const {
    for (UINTN Row = gActiveSelection->MenuTopRow; Row <= gActiveSelection->MenuBottomRow; ++Row) {
      for (UINTN Column = 0; Column < 80; ++Column) {
        if (Console.At(Column, Row).Attribute == HIGHLIGHT) {
          return Row;
        }
      }
    }
    return std::nullopt;
  }

  std::string HighlightedLine() const { return HighlightedRow() ? Console.Row(*HighlightedRow()) : ""; }

  // Steps of the script

  ScriptedConsole& ExpectHighlight(const std::string& Text, std::optional<UINTN> Row = {}) {
    return Console.Check([=, this] {
      EXPECT_THAT(HighlightedLine(), testing::HasSubstr(Text)) << Console.Text();
      EXPECT_TRUE(!Row || HighlightedRow() == Row) << Console.Text();
    });
  }

  // The row with the prompt also holds the value.
  ScriptedConsole& ExpectValue(const std::string& Prompt, const std::string& Value) {
    return Console.Check([=, this] {
      const auto Place = Console.Find(Prompt);
      ASSERT_TRUE(Place) << Prompt << " is not on\n" << Console.Text();
      EXPECT_THAT(Console.Row(Place->Row), testing::HasSubstr(Value)) << Console.Text();
    });
  }

  ScriptedConsole& MoveTo(const std::string& Text, int StepsLeft = 50) {
    return Console.Check([=, this] {
      if (HighlightedLine().find(Text) == std::string::npos) {
        ASSERT_GT(StepsLeft, 0) << Text << " cannot be reached on\n" << Console.Text();
        Console.Press(KEY_DOWN);
        MoveTo(Text, StepsLeft - 1);
      }
    });
  }

  ScriptedConsole& Choose(const std::string& Text) { return MoveTo(Text).Press(KEY_ENTER); }

  EFI_BROWSER_ACTION_REQUEST Request = EFI_BROWSER_ACTION_REQUEST_NONE;
};

}  // namespace Lorimel
