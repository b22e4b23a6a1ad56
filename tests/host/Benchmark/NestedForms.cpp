// Shows a forms package whose conditions nest deeply, and one of the same size whose conditions stand side by side,
// and prints what each costs in time and in pool at its peak, with the ratios.
//
//   build/host/bin/NestedFormsBenchmark
#include <chrono>
#include <cstdio>

#include "ZolModulePkg/Lorimel/BrowserTest.h"

namespace {

using namespace Ifr;
using namespace Lorimel;

constexpr UINTN PACKAGE_BYTES = 100 * 1024;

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
    }
    return Cost;
  }
};

}  // namespace

int main() {
  Bench& Machine = *new Bench;
  const Code Level = SuppressIf(EFI_IFR_FALSE_OP, Text(1));
  Code Nested;
  Code Flat;
  while (Flat.size() + Level.size() <= PACKAGE_BYTES) {
    Nested = SuppressIf(EFI_IFR_FALSE_OP, {Text(1), Nested});
    Flat += Level;
  }
  const COST Side = Machine.Show(Flat);
  const COST Deep = Machine.Show(Nested);
  std::printf("%zu bytes of statements in conditions:\n", Flat.size());
  std::printf("  side by side  %8.3f s  %10zu bytes of pool at most\n", Side.Seconds, Side.PeakBytes);
  std::printf("  nested        %8.3f s  %10zu bytes of pool at most\n", Deep.Seconds, Deep.PeakBytes);
  std::printf("  ratio         %8.2f x  %10.2f x\n", Deep.Seconds / Side.Seconds,
              static_cast<double>(Deep.PeakBytes) / static_cast<double>(Side.PeakBytes));
  return 0;
}
