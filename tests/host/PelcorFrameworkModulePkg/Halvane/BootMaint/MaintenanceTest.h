// A user in the boot maintenance manager. Each helper adds steps to the console's script, which Visit then plays.
#pragma once

#include "Halvane/BootMaint/BootMaint.h"
#include "PelcorFrameworkModulePkg/Halvane/SetupTest.h"

namespace Halvane {

using Names = std::vector<std::string>;

inline constexpr char COMMIT[] = "Commit Changes and Exit";
inline constexpr char DISCARD[] = "Discard Changes and Exit";
inline constexpr char MAIN_PAGE[] = "Go Back To Main Page";

class MaintenanceTest : public SetupTest {
 protected:
  MaintenanceTest() : SetupTest{{.TextModes = {{80, 25}, {100, 31}}}} {}

  // True when the user left the main page.
  bool Visit() { return Console.Run(BmmEnter); }

  using SetupTest::Choose;
  void Choose(std::initializer_list<const char*> Lines) {
    for (const char* Line : Lines) {
      Choose(Line);
    }
  }

  void Fill(const std::string& Prompt, std::u16string_view Text) { Choose(Prompt).Type(Text).Press(KEY_ENTER); }

  void Pick(const std::string& Prompt, const std::string& Option) {
    Choose(Prompt).Check([=, this] { MoveInPickList(Option); }).Press(KEY_ENTER);
  }

  // The store refuses the variable at first, which must keep the user on the page.
  void CommitRefusedThenAccepted(const CHAR16* Variable, const std::function<void()>& CheckBetween) {
    Console.Check([=] { RefuseVariableWrites(EFI_OUT_OF_RESOURCES, Variable); });
    Choose(COMMIT).ExpectText(COMMIT).Check(CheckBetween).Check([] { RefuseVariableWrites(EFI_SUCCESS); });
    Choose(COMMIT).ExpectNoText(COMMIT);
  }

 private:
  void MoveInPickList(const std::string& Option) {
    constexpr UINT8 HIGHLIGHT = EFI_TEXT_ATTR(EFI_WHITE, EFI_CYAN);
    std::optional<INT32> Highlighted;
    std::optional<INT32> Wanted;
    for (INT32 Row = 0; Row < Console.Size().Rows; ++Row) {
      Wanted = Console.Row(Row).find("│ " + Option + " ") != std::string::npos ? Row : Wanted;
      for (INT32 Column = 0; Column < Console.Size().Columns; ++Column) {
        Highlighted = Console.At(Column, Row).Attribute == HIGHLIGHT ? Row : Highlighted;
      }
    }
    ASSERT_TRUE(Highlighted && Wanted) << "no option " << Option << " on\n" << Console.Text();
    for (INT32 Move = std::abs(*Wanted - *Highlighted); Move > 0; --Move) {
      Console.Press(*Wanted < *Highlighted ? KEY_UP : KEY_DOWN);
    }
  }
};

}  // namespace Halvane
