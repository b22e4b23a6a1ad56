// The layouts of the IFR expression opcodes that carry operands of their own. An expression is postfix code for a
// stack.
#pragma once

#include <Uefi/IfrOpCodes.h>

// Constants

struct [[gnu::packed]] EFI_IFR_UINT8 {
  static constexpr UINT8 Kind = EFI_IFR_UINT8_OP;
  EFI_IFR_OP_HEADER Header;
  UINT8 Value;
};
static_assert(sizeof(EFI_IFR_UINT8) == 3);

struct [[gnu::packed]] EFI_IFR_UINT16 {
  static constexpr UINT8 Kind = EFI_IFR_UINT16_OP;
  EFI_IFR_OP_HEADER Header;
  UINT16 Value;
};
static_assert(sizeof(EFI_IFR_UINT16) == 4);

struct [[gnu::packed]] EFI_IFR_UINT32 {
  static constexpr UINT8 Kind = EFI_IFR_UINT32_OP;
  EFI_IFR_OP_HEADER Header;
  UINT32 Value;
};
static_assert(sizeof(EFI_IFR_UINT32) == 6);

struct [[gnu::packed]] EFI_IFR_UINT64 {
  static constexpr UINT8 Kind = EFI_IFR_UINT64_OP;
  EFI_IFR_OP_HEADER Header;
  UINT64 Value;
};
static_assert(sizeof(EFI_IFR_UINT64) == 10);

struct [[gnu::packed]] EFI_IFR_STRING_REF1 {
  static constexpr UINT8 Kind = EFI_IFR_STRING_REF1_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID StringId;
};
static_assert(sizeof(EFI_IFR_STRING_REF1) == 4);

// Questions, rules and stores

struct [[gnu::packed]] EFI_IFR_EQ_ID_VAL {
  static constexpr UINT8 Kind = EFI_IFR_EQ_ID_VAL_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_QUESTION_ID QuestionId;
  UINT16 Value;
};
static_assert(sizeof(EFI_IFR_EQ_ID_VAL) == 6);

struct [[gnu::packed]] EFI_IFR_EQ_ID_ID {
  static constexpr UINT8 Kind = EFI_IFR_EQ_ID_ID_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_QUESTION_ID QuestionId1;
  EFI_QUESTION_ID QuestionId2;
};
static_assert(sizeof(EFI_IFR_EQ_ID_ID) == 6);

// ListLength 16-bit values follow.
struct [[gnu::packed]] EFI_IFR_EQ_ID_VAL_LIST {
  static constexpr UINT8 Kind = EFI_IFR_EQ_ID_VAL_LIST_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_QUESTION_ID QuestionId;
  UINT16 ListLength;
};
static_assert(sizeof(EFI_IFR_EQ_ID_VAL_LIST) == 6);

struct [[gnu::packed]] EFI_IFR_QUESTION_REF1 {
  static constexpr UINT8 Kind = EFI_IFR_QUESTION_REF1_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_QUESTION_ID QuestionId;
};
static_assert(sizeof(EFI_IFR_QUESTION_REF1) == 4);

// The two longer forms of QUESTION_REF3; the shortest is only a header.
struct [[gnu::packed]] EFI_IFR_QUESTION_REF3_2 {
  static constexpr UINT8 Kind = EFI_IFR_QUESTION_REF3_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID DevicePath;
};
static_assert(sizeof(EFI_IFR_QUESTION_REF3_2) == 4);

struct [[gnu::packed]] EFI_IFR_QUESTION_REF3_3 {
  static constexpr UINT8 Kind = EFI_IFR_QUESTION_REF3_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID DevicePath;
  EFI_GUID Guid;
};
static_assert(sizeof(EFI_IFR_QUESTION_REF3_3) == 20);

struct [[gnu::packed]] EFI_IFR_RULE_REF {
  static constexpr UINT8 Kind = EFI_IFR_RULE_REF_OP;
  EFI_IFR_OP_HEADER Header;
  UINT8 RuleId;
};
static_assert(sizeof(EFI_IFR_RULE_REF) == 3);

struct [[gnu::packed]] EFI_IFR_GET {
  static constexpr UINT8 Kind = EFI_IFR_GET_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_VARSTORE_ID VarStoreId;
  UINT16 VarStoreInfo;
  UINT8 VarStoreType;
};
static_assert(sizeof(EFI_IFR_GET) == 7);

struct [[gnu::packed]] EFI_IFR_SET {
  static constexpr UINT8 Kind = EFI_IFR_SET_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_VARSTORE_ID VarStoreId;
  UINT16 VarStoreInfo;
  UINT8 VarStoreType;
};
static_assert(sizeof(EFI_IFR_SET) == 7);

struct [[gnu::packed]] EFI_IFR_SECURITY {
  static constexpr UINT8 Kind = EFI_IFR_SECURITY_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_GUID Permissions;
};
static_assert(sizeof(EFI_IFR_SECURITY) == 18);

// Strings

inline constexpr UINT8 EFI_IFR_STRING_UNSIGNED_DEC = 0;
inline constexpr UINT8 EFI_IFR_STRING_SIGNED_DEC = 1;
inline constexpr UINT8 EFI_IFR_STRING_LOWERCASE_HEX = 2;
inline constexpr UINT8 EFI_IFR_STRING_UPPERCASE_HEX = 3;

struct [[gnu::packed]] EFI_IFR_TO_STRING {
  static constexpr UINT8 Kind = EFI_IFR_TO_STRING_OP;
  EFI_IFR_OP_HEADER Header;
  UINT8 Format;
};
static_assert(sizeof(EFI_IFR_TO_STRING) == 3);

inline constexpr UINT8 EFI_IFR_FF_CASE_SENSITIVE = 0;
inline constexpr UINT8 EFI_IFR_FF_CASE_INSENSITIVE = 1;

struct [[gnu::packed]] EFI_IFR_FIND {
  static constexpr UINT8 Kind = EFI_IFR_FIND_OP;
  EFI_IFR_OP_HEADER Header;
  UINT8 Format;
};
static_assert(sizeof(EFI_IFR_FIND) == 3);

inline constexpr UINT8 EFI_IFR_FLAGS_FIRST_MATCHING = 0;
inline constexpr UINT8 EFI_IFR_FLAGS_FIRST_NON_MATCHING = 1;

struct [[gnu::packed]] EFI_IFR_SPAN {
  static constexpr UINT8 Kind = EFI_IFR_SPAN_OP;
  EFI_IFR_OP_HEADER Header;
  UINT8 Flags;
};
static_assert(sizeof(EFI_IFR_SPAN) == 3);
