// The scripted console itself, on which every test of a page relies.
#include "Support/ScriptedConsole.h"

#include <Library/ConsoleLib.h>

#include "Support/HostCore.h"

namespace {

using ScriptedConsoleTest = CoreTest;

// Echoes keys, and shows a dot after each second without one.
void Echo() {
  for (;;) {
    const OwnedEvent Timer = TimerEventCreate(TimerRelative, TIMER_SECOND);
    const EFI_EVENT Events[] = {gST->ConIn->WaitForKey, Timer.get()};
    UINTN Index = 0;
    gBS->WaitForEvent(2, Events, &Index);
    EFI_INPUT_KEY Key = CharKey(u'.');
    gST->ConIn->ReadKeyStroke(gST->ConIn, &Key);
    ConOutPrint(u"%c", Key.UnicodeChar);
  }
}

TEST_F(ScriptedConsoleTest, PlaysKeysChecksAndPausesInOrderAndThenStops) {
  ScriptedConsole Console;
  Console.TypeAhead(CharKey(u'─'));
  Console.Type(u"ab").ExpectText("─ab").Check([&] { Console.Type(u"c"); }).Pause(5 * TIMER_SECOND / 2).Type(u"d");

  EXPECT_FALSE(Console.Run(Echo));
  EXPECT_EQ(Console.Row(0), "─abc..d");
  EXPECT_EQ(Console.Find("c")->Column, 3U);
}

TEST_F(ScriptedConsoleTest, ServesCodeThatPollsWithoutSleeping) {
  ScriptedConsole Console;
  Console.Press({KEY_DOWN, KEY_ENTER});

  EXPECT_TRUE(Console.Run([] {
    for (EFI_INPUT_KEY Key{}; Key != KEY_ENTER;) {
      gST->ConIn->ReadKeyStroke(gST->ConIn, &Key);
    }
  }));
}

}  // namespace
