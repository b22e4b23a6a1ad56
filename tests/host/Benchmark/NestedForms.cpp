// Shows forms packages whose conditions nest deeply, against ones of the same size whose conditions stand side by side,
// once with texts and once with questions inside the conditions, and prints what each costs in time and in pool at its
// peak, with the ratios.
//
//   build/host/bin/NestedFormsBenchmark
#include <chrono>
#include <cstdio>

#include "ZolModulePkg/Lorimel/BrowserTest.h"

namespace {

using namespace Ifr;
using namespace Lorimel;

constexpr UINTN PACKAGE_BYTES = 112 * 1024;

struct COST {
  double Seconds;
  UINTN PeakBytes;
};

struct Bench : BrowserTest {
  void TestBody() override {}

  // The least time of a few, to leave out what else the machine was doing.
  COST Show(const Code& Statements) {
    COST Cost{1e9, 0};
    for (int Round = 0; Round < 3; ++Round) {
      Driver.Install(SetupFormSet({Driver.BufferStore(1, 4), Form(1, Driver.Text(u"Title"), Statements)}));
      TakePeakPoolBytes();
      const auto Start = std::chrono::steady_clock::now();
      Console.Press(KEY_ESC);
      EFI_HII_HANDLE Handle = Driver.HiiHandle;
      Console.Run([&] { Browser->SendForm(Browser, &Handle, 1, nullptr, 0, nullptr, nullptr); });
      const std::chrono::duration<double> Taken = std::chrono::steady_clock::now() - Start;
      Cost = {std::min(Cost.Seconds, Taken.count()), std::max(Cost.PeakBytes, TakePeakPoolBytes())};
      Driver.Uninstall();
      // The driver's record of its calls would otherwise grow from round to round.
      Driver.TakeCalls();
    }
    return Cost;
  }

  // Each level holds the statement and the next level.
  void Compare(const char* Shape, const Code& Statement) {
    const Code Level = SuppressIf(EFI_IFR_FALSE_OP, Statement);
    Code Nested;
    Code Flat;
    UINTN Levels = 0;
    for (; Flat.size() + Level.size() <= PACKAGE_BYTES; ++Levels) {
      Nested = SuppressIf(EFI_IFR_FALSE_OP, {Statement, Nested});
      Flat += Level;
    }
    const COST Side = Show(Flat);
    const COST Deep = Show(Nested);
    std::printf("%zu bytes of %s in %zu conditions:\n", Flat.size(), Shape, Levels);
    std::printf("  side by side  %8.3f s  %10zu bytes of pool at most\n", Side.Seconds, Side.PeakBytes);
    std::printf("  nested        %8.3f s  %10zu bytes of pool at most\n", Deep.Seconds, Deep.PeakBytes);
    std::printf("  ratio         %8.2f x  %10.2f x\n", Deep.Seconds / Side.Seconds,
                static_cast<double>(Deep.PeakBytes) / static_cast<double>(Side.PeakBytes));
  }
};

}  // namespace

int main() {
  Bench& Machine = *new Bench;
  Machine.Compare("texts", Text(1));
  // Questions have defaults, and callbacks for the driver, which are looked for under their conditions.
  Machine.Compare("questions", CheckBox(At(1, 0, 0, EFI_IFR_FLAG_CALLBACK)));
  return 0;
}
