// The layouts of the IFR opcodes that make up a form set. An opcode that is only a header has no record, and a record
// stops where a part of varying length begins.
#pragma once

#include <Uefi/IfrExpression.h>
#include <Uefi/IfrOpCodes.h>

// Form sets and forms

inline constexpr EFI_GUID EFI_HII_PLATFORM_SETUP_FORMSET_GUID = "93039971-8545-4B04-B45E-32EB8326040E"_guid;
inline constexpr EFI_GUID EFI_HII_DRIVER_HEALTH_FORMSET_GUID = "F22FC20C-8CF4-45EB-8E06-AD4E50B95DD3"_guid;
inline constexpr EFI_GUID EFI_HII_STANDARD_FORM_GUID = "3BD2F4EC-E524-46E4-A9D8-510117425562"_guid;

inline constexpr UINT8 EFI_IFR_CLASS_GUID_COUNT_MASK = 0x03;

// A flags byte with the count of class GUIDs may follow, and then those GUIDs.
struct [[gnu::packed]] EFI_IFR_FORM_SET {
  static constexpr UINT8 Kind = EFI_IFR_FORM_SET_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_GUID Guid;
  EFI_STRING_ID FormSetTitle;
  EFI_STRING_ID Help;
};
static_assert(sizeof(EFI_IFR_FORM_SET) == 22);

struct [[gnu::packed]] EFI_IFR_FORM {
  static constexpr UINT8 Kind = EFI_IFR_FORM_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_FORM_ID FormId;
  EFI_STRING_ID FormTitle;
};
static_assert(sizeof(EFI_IFR_FORM) == 6);

// One or more methods follow.
struct [[gnu::packed]] EFI_IFR_FORM_MAP {
  static constexpr UINT8 Kind = EFI_IFR_FORM_MAP_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_FORM_ID FormId;
};
static_assert(sizeof(EFI_IFR_FORM_MAP) == 4);

struct [[gnu::packed]] EFI_IFR_FORM_MAP_METHOD {
  EFI_STRING_ID MethodTitle;
  EFI_GUID MethodIdentifier;
};
static_assert(sizeof(EFI_IFR_FORM_MAP_METHOD) == 18);

// The GUID says what the bytes after it mean.
struct [[gnu::packed]] EFI_IFR_GUID {
  static constexpr UINT8 Kind = EFI_IFR_GUID_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_GUID Guid;
};
static_assert(sizeof(EFI_IFR_GUID) == 18);

// Stores

// The ASCII name follows, with its terminator.
struct [[gnu::packed]] EFI_IFR_VARSTORE {
  static constexpr UINT8 Kind = EFI_IFR_VARSTORE_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_GUID Guid;
  EFI_VARSTORE_ID VarStoreId;
  UINT16 Size;
};
static_assert(sizeof(EFI_IFR_VARSTORE) == 22);

struct [[gnu::packed]] EFI_IFR_VARSTORE_NAME_VALUE {
  static constexpr UINT8 Kind = EFI_IFR_VARSTORE_NAME_VALUE_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_VARSTORE_ID VarStoreId;
  EFI_GUID Guid;
};
static_assert(sizeof(EFI_IFR_VARSTORE_NAME_VALUE) == 20);

// A 16-bit size and an ASCII name may follow; with a name, the store is one variable that holds a buffer.
struct [[gnu::packed]] EFI_IFR_VARSTORE_EFI {
  static constexpr UINT8 Kind = EFI_IFR_VARSTORE_EFI_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_VARSTORE_ID VarStoreId;
  EFI_GUID Guid;
  UINT32 Attributes;
};
static_assert(sizeof(EFI_IFR_VARSTORE_EFI) == 24);

inline constexpr EFI_DEFAULT_ID EFI_HII_DEFAULT_CLASS_STANDARD = 0;
inline constexpr EFI_DEFAULT_ID EFI_HII_DEFAULT_CLASS_MANUFACTURING = 1;
inline constexpr EFI_DEFAULT_ID EFI_HII_DEFAULT_CLASS_SAFE = 2;

struct [[gnu::packed]] EFI_IFR_DEFAULTSTORE {
  static constexpr UINT8 Kind = EFI_IFR_DEFAULTSTORE_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID DefaultName;
  EFI_DEFAULT_ID DefaultId;
};
static_assert(sizeof(EFI_IFR_DEFAULTSTORE) == 6);

// Statements

struct [[gnu::packed]] EFI_IFR_STATEMENT_HEADER {
  EFI_STRING_ID Prompt;
  EFI_STRING_ID Help;
};

inline constexpr UINT8 EFI_IFR_FLAGS_HORIZONTAL = 0x01;

struct [[gnu::packed]] EFI_IFR_SUBTITLE {
  static constexpr UINT8 Kind = EFI_IFR_SUBTITLE_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_STATEMENT_HEADER Statement;
  UINT8 Flags;
};
static_assert(sizeof(EFI_IFR_SUBTITLE) == 7);

struct [[gnu::packed]] EFI_IFR_TEXT {
  static constexpr UINT8 Kind = EFI_IFR_TEXT_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_STATEMENT_HEADER Statement;
  EFI_STRING_ID TextTwo;
};
static_assert(sizeof(EFI_IFR_TEXT) == 8);

struct [[gnu::packed]] EFI_IFR_RESET_BUTTON {
  static constexpr UINT8 Kind = EFI_IFR_RESET_BUTTON_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_STATEMENT_HEADER Statement;
  EFI_DEFAULT_ID DefaultId;
};
static_assert(sizeof(EFI_IFR_RESET_BUTTON) == 8);

// Questions

inline constexpr UINT8 EFI_IFR_FLAG_READ_ONLY = 0x01;
inline constexpr UINT8 EFI_IFR_FLAG_CALLBACK = 0x04;
inline constexpr UINT8 EFI_IFR_FLAG_RESET_REQUIRED = 0x10;
inline constexpr UINT8 EFI_IFR_FLAG_OPTIONS_ONLY = 0x80;

struct [[gnu::packed]] EFI_IFR_QUESTION_HEADER {
  EFI_STRING_ID Prompt;
  EFI_STRING_ID Help;
  EFI_QUESTION_ID QuestionId;
  EFI_VARSTORE_ID VarStoreId;  // 0: no storage
  UINT16 VarStoreInfo;         // the offset in a buffer store, else the string id of the value's name
  UINT8 Flags;
};

// The opcode may end before QuestionConfig.
struct [[gnu::packed]] EFI_IFR_ACTION {
  static constexpr UINT8 Kind = EFI_IFR_ACTION_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  EFI_STRING_ID QuestionConfig;
};
static_assert(sizeof(EFI_IFR_ACTION) == 15);

// A link. The longer forms name more of the target; one that ends after the question takes it from its value.
struct [[gnu::packed]] EFI_IFR_REF {
  static constexpr UINT8 Kind = EFI_IFR_REF_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  EFI_FORM_ID FormId;
};
static_assert(sizeof(EFI_IFR_REF) == 15);

struct [[gnu::packed]] EFI_IFR_REF2 {
  static constexpr UINT8 Kind = EFI_IFR_REF_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  EFI_FORM_ID FormId;
  EFI_QUESTION_ID QuestionId;
};
static_assert(sizeof(EFI_IFR_REF2) == 17);

struct [[gnu::packed]] EFI_IFR_REF3 {
  static constexpr UINT8 Kind = EFI_IFR_REF_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  EFI_FORM_ID FormId;
  EFI_QUESTION_ID QuestionId;
  EFI_GUID FormSetId;
};
static_assert(sizeof(EFI_IFR_REF3) == 33);

struct [[gnu::packed]] EFI_IFR_REF4 {
  static constexpr UINT8 Kind = EFI_IFR_REF_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  EFI_FORM_ID FormId;
  EFI_QUESTION_ID QuestionId;
  EFI_GUID FormSetId;
  EFI_STRING_ID DevicePath;
};
static_assert(sizeof(EFI_IFR_REF4) == 35);

inline constexpr UINT8 EFI_IFR_CHECKBOX_DEFAULT = 0x01;
inline constexpr UINT8 EFI_IFR_CHECKBOX_DEFAULT_MFG = 0x02;

struct [[gnu::packed]] EFI_IFR_CHECKBOX {
  static constexpr UINT8 Kind = EFI_IFR_CHECKBOX_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  UINT8 Flags;
};
static_assert(sizeof(EFI_IFR_CHECKBOX) == 14);

// The size bits are also the type of the value.
inline constexpr UINT8 EFI_IFR_NUMERIC_SIZE = 0x03;
inline constexpr UINT8 EFI_IFR_NUMERIC_SIZE_1 = 0x00;
inline constexpr UINT8 EFI_IFR_NUMERIC_SIZE_2 = 0x01;
inline constexpr UINT8 EFI_IFR_NUMERIC_SIZE_4 = 0x02;
inline constexpr UINT8 EFI_IFR_NUMERIC_SIZE_8 = 0x03;
inline constexpr UINT8 EFI_IFR_DISPLAY = 0x30;
inline constexpr UINT8 EFI_IFR_DISPLAY_INT_DEC = 0x00;
inline constexpr UINT8 EFI_IFR_DISPLAY_UINT_DEC = 0x10;
inline constexpr UINT8 EFI_IFR_DISPLAY_UINT_HEX = 0x20;

// Minimum, maximum and step follow, each of the size that Flags gives.
struct [[gnu::packed]] EFI_IFR_NUMERIC {
  static constexpr UINT8 Kind = EFI_IFR_NUMERIC_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  UINT8 Flags;
};
static_assert(sizeof(EFI_IFR_NUMERIC) == 14);

// Flags and bounds are those of a numeric question.
struct [[gnu::packed]] EFI_IFR_ONE_OF {
  static constexpr UINT8 Kind = EFI_IFR_ONE_OF_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  UINT8 Flags;
};
static_assert(sizeof(EFI_IFR_ONE_OF) == 14);

inline constexpr UINT8 EFI_IFR_UNIQUE_SET = 0x01;
inline constexpr UINT8 EFI_IFR_NO_EMPTY_SET = 0x02;

struct [[gnu::packed]] EFI_IFR_ORDERED_LIST {
  static constexpr UINT8 Kind = EFI_IFR_ORDERED_LIST_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  UINT8 MaxContainers;
  UINT8 Flags;
};
static_assert(sizeof(EFI_IFR_ORDERED_LIST) == 15);

inline constexpr UINT8 EFI_IFR_STRING_MULTI_LINE = 0x01;

struct [[gnu::packed]] EFI_IFR_STRING {
  static constexpr UINT8 Kind = EFI_IFR_STRING_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  UINT8 MinSize;
  UINT8 MaxSize;
  UINT8 Flags;
};
static_assert(sizeof(EFI_IFR_STRING) == 16);

struct [[gnu::packed]] EFI_IFR_PASSWORD {
  static constexpr UINT8 Kind = EFI_IFR_PASSWORD_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  UINT16 MinSize;
  UINT16 MaxSize;
};
static_assert(sizeof(EFI_IFR_PASSWORD) == 17);

inline constexpr UINT8 EFI_QF_DATE_YEAR_SUPPRESS = 0x01;
inline constexpr UINT8 EFI_QF_DATE_MONTH_SUPPRESS = 0x02;
inline constexpr UINT8 EFI_QF_DATE_DAY_SUPPRESS = 0x04;
inline constexpr UINT8 EFI_QF_DATE_STORAGE = 0x30;
inline constexpr UINT8 QF_DATE_STORAGE_NORMAL = 0x00;
inline constexpr UINT8 QF_DATE_STORAGE_TIME = 0x10;
inline constexpr UINT8 QF_DATE_STORAGE_WAKEUP = 0x20;

struct [[gnu::packed]] EFI_IFR_DATE {
  static constexpr UINT8 Kind = EFI_IFR_DATE_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  UINT8 Flags;
};
static_assert(sizeof(EFI_IFR_DATE) == 14);

inline constexpr UINT8 QF_TIME_HOUR_SUPPRESS = 0x01;
inline constexpr UINT8 QF_TIME_MINUTE_SUPPRESS = 0x02;
inline constexpr UINT8 QF_TIME_SECOND_SUPPRESS = 0x04;
inline constexpr UINT8 QF_TIME_STORAGE = 0x30;
inline constexpr UINT8 QF_TIME_STORAGE_NORMAL = 0x00;
inline constexpr UINT8 QF_TIME_STORAGE_TIME = 0x10;
inline constexpr UINT8 QF_TIME_STORAGE_WAKEUP = 0x20;

struct [[gnu::packed]] EFI_IFR_TIME {
  static constexpr UINT8 Kind = EFI_IFR_TIME_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  UINT8 Flags;
};
static_assert(sizeof(EFI_IFR_TIME) == 14);

// What stands in the scope of a question or form

inline constexpr UINT8 EFI_IFR_OPTION_DEFAULT = 0x10;
inline constexpr UINT8 EFI_IFR_OPTION_DEFAULT_MFG = 0x20;

// The value follows: an EFI_IFR_TYPE_VALUE, or as much of one as the type uses.
struct [[gnu::packed]] EFI_IFR_ONE_OF_OPTION {
  static constexpr UINT8 Kind = EFI_IFR_ONE_OF_OPTION_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID Option;
  UINT8 Flags;
  UINT8 Type;
};
static_assert(sizeof(EFI_IFR_ONE_OF_OPTION) == 6);

// An EFI_IFR_TYPE_VALUE follows, unless a VALUE in the scope computes it.
struct [[gnu::packed]] EFI_IFR_DEFAULT {
  static constexpr UINT8 Kind = EFI_IFR_DEFAULT_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_DEFAULT_ID DefaultId;
  UINT8 Type;
};
static_assert(sizeof(EFI_IFR_DEFAULT) == 5);

struct [[gnu::packed]] EFI_IFR_NO_SUBMIT_IF {
  static constexpr UINT8 Kind = EFI_IFR_NO_SUBMIT_IF_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID Error;
};
static_assert(sizeof(EFI_IFR_NO_SUBMIT_IF) == 4);

struct [[gnu::packed]] EFI_IFR_INCONSISTENT_IF {
  static constexpr UINT8 Kind = EFI_IFR_INCONSISTENT_IF_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID Error;
};
static_assert(sizeof(EFI_IFR_INCONSISTENT_IF) == 4);

struct [[gnu::packed]] EFI_IFR_RULE {
  static constexpr UINT8 Kind = EFI_IFR_RULE_OP;
  EFI_IFR_OP_HEADER Header;
  UINT8 RuleId;
};
static_assert(sizeof(EFI_IFR_RULE) == 3);

struct [[gnu::packed]] EFI_IFR_IMAGE {
  static constexpr UINT8 Kind = EFI_IFR_IMAGE_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_IMAGE_ID Id;
};
static_assert(sizeof(EFI_IFR_IMAGE) == 4);

// The interval is in seconds.
struct [[gnu::packed]] EFI_IFR_REFRESH {
  static constexpr UINT8 Kind = EFI_IFR_REFRESH_OP;
  EFI_IFR_OP_HEADER Header;
  UINT8 RefreshInterval;
};
static_assert(sizeof(EFI_IFR_REFRESH) == 3);

struct [[gnu::packed]] EFI_IFR_REFRESH_ID {
  static constexpr UINT8 Kind = EFI_IFR_REFRESH_ID_OP;
  EFI_IFR_OP_HEADER Header;
  EFI_GUID RefreshEventGroupId;
};
static_assert(sizeof(EFI_IFR_REFRESH_ID) == 18);
