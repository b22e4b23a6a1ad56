// Expectations on statuses and on the firmware's own assertions.
#pragma once

#include <Base.h>
#include <Library/PrintLib.h>
#include <gmock/gmock.h>

#include <ostream>

// A failed assertion halts the machine, which on the host ends the process with the debug log's tail.
#define EXPECT_ASSERTS(Statement, Text) EXPECT_DEATH(Statement, testing::HasSubstr(Text))

#define EXPECT_SUCCESS(Expression) EXPECT_EQ(Expression, EFI_SUCCESS)
#define ASSERT_SUCCESS(Expression) ASSERT_EQ(Expression, EFI_SUCCESS)

inline void PrintTo(EFI_STATUS Status, std::ostream* Stream) {
  CHAR8 Text[40];
  AsciiFormat(Text, sizeof(Text), "%r", Status);
  *Stream << Text;
}

inline void PrintTo(const EFI_GUID& Guid, std::ostream* Stream) {
  CHAR8 Text[40];
  AsciiFormat(Text, sizeof(Text), "%g", &Guid);
  *Stream << Text;
}
