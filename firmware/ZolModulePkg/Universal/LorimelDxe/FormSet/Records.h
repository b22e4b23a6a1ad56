// A parsed form set: the tree of records that the parser builds and the rest of the browser reads and updates in place.
//
// A record owns its pool members and the records of its lists. Plain pointers refer to records of the same form set.
#pragma once

#include "LorimelDxe/FormSet/RecordList.h"
#include "LorimelDxe/FormSet/Value.h"

#include <Library/PoolBuffer.h>
#include <Protocol/HiiConfigAccess.h>
#include <Uefi/Ifr.h>
#include <Uefi/Types.h>

namespace Lorimel {

// Storages

enum STORE_KIND : UINT8 {
  STORE_KIND_BUFFER,               // bytes that the driver holds
  STORE_KIND_NAME_VALUE,           // named texts that the driver holds
  STORE_KIND_EFI_VARIABLE,         // a UEFI variable for each question, with no copy in the browser
  STORE_KIND_EFI_VARIABLE_BUFFER,  // one UEFI variable that holds all the bytes
};

// A store's header followed by an element for each question, in the order of the form set. Repeats are not merged.
struct CONFIG_REQUEST {
  PoolString ConfigRequest;
  UINTN RequestElementCount = 0;
  UINTN RequestSpareChars = 0;
};

struct NAME_VALUE_RECORD {
  static constexpr UINTN SIGNATURE = Signature32("NVST");
  UINTN Signature = SIGNATURE;
  LIST_NODE ListLinks{};

  PoolString Name;
  PoolString Value;
  PoolString EditValue;
};

// The saved copy is what the driver holds, the edit copy what the questions change.
struct STORAGE_RECORD {
  static constexpr UINTN SIGNATURE = Signature32("FSTG");
  UINTN Signature = SIGNATURE;
  LIST_NODE ListLinks{};

  STORE_KIND StoreKind = STORE_KIND_BUFFER;
  EFI_VARSTORE_ID VarStoreId = 0;
  EFI_GUID StoreGuid{};
  PoolString Name;
  UINT16 Size = 0;
  PoolBuffer SavedData;
  PoolBuffer EditData;
  RecordList<NAME_VALUE_RECORD> NameValues;  // one for each question; of equal names only the first is used
  UINT32 VariableAttributes = 0;
  PoolString ConfigHeader;  // null for per-question variables, and when the driver has no device path
  CONFIG_REQUEST Request;

  // Whether its values are found by offset; in the other stores they are found by name.
  bool HoldsBuffer() const { return StoreKind == STORE_KIND_BUFFER || StoreKind == STORE_KIND_EFI_VARIABLE_BUFFER; }
};

// The part of a storage that the questions of one form use.
struct FORM_STORAGE_REQUEST {
  static constexpr UINTN SIGNATURE = Signature32("FCRS");
  UINTN Signature = SIGNATURE;
  LIST_NODE ListLinks{};

  CONFIG_REQUEST Request;
  STORAGE_RECORD* Storage = nullptr;
};

struct DEFAULT_STORE_RECORD {
  static constexpr UINTN SIGNATURE = Signature32("FDFS");
  UINTN Signature = SIGNATURE;
  LIST_NODE ListLinks{};

  EFI_DEFAULT_ID DefaultId = 0;
  EFI_STRING_ID DefaultName = 0;
};

// Expressions

struct EXPRESSION_RECORD;

struct EXPRESSION_OP_RECORD {
  static constexpr UINTN SIGNATURE = Signature32("EXOP");
  UINTN Signature = SIGNATURE;
  LIST_NODE ListLinks{};

  UINT8 Operand = 0;    // the opcode
  UINT8 Format = 0;     // TO_STRING, FIND
  UINT8 SpanFlags = 0;  // SPAN
  UINT8 RuleId = 0;     // RULE_REF
  BROWSER_VALUE Value;  // a constant, or what EQ_ID_VAL compares with
  EFI_QUESTION_ID QuestionId = 0;
  EFI_QUESTION_ID QuestionId2 = 0;
  PoolBuffer ValueList;              // the 16-bit values of EQ_ID_VAL_LIST
  EFI_STRING_ID DevicePathText = 0;  // QUESTION_REF3
  EFI_GUID RefGuid{};                // the form set of QUESTION_REF3, the permission of SECURITY

  // GET and SET; without a storage they reach the clock.
  STORAGE_RECORD* TargetStorage = nullptr;
  UINT16 VarStoreInfo = 0;
  UINT8 VarStoreType = 0;
  UINT8 VarWidth = 0;
  PoolString VarNameText;

  RecordList<EXPRESSION_RECORD> MapExpressionList;  // pairs of a match and a result
};

enum EXPR_KIND : UINT8 {
  EXPR_KIND_INCONSISTENT_IF,
  EXPR_KIND_NO_SUBMIT_IF,
  EXPR_KIND_GRAY_OUT_IF,
  EXPR_KIND_SUPPRESS_IF,
  EXPR_KIND_DISABLE_IF,
  EXPR_KIND_VALUE,
  EXPR_KIND_RULE,
  EXPR_KIND_READ,
  EXPR_KIND_WRITE,
};

struct EXPRESSION_RECORD {
  static constexpr UINTN SIGNATURE = Signature32("FEXP");
  UINTN Signature = SIGNATURE;
  LIST_NODE ListLinks{};

  EXPR_KIND ExprKind{};  // means nothing inside a MAP
  UINT8 RuleId = 0;
  EFI_STRING_ID ErrorText = 0;              // shown when a check holds
  OwnedValue Result;                        // of the last evaluation
  RecordList<EXPRESSION_OP_RECORD> OpList;  // postfix
};

// The conditions that enclose a form, a statement or an option: the innermost one, and through Enclosing all those
// around it. There is one record for each scope of a condition, which everything inside the scope shares, so a deep
// nesting costs a record a level. The form set owns them.
struct CONDITION_LIST {
  static constexpr UINTN SIGNATURE = Signature32("FEXR");
  UINTN Signature = SIGNATURE;
  LIST_NODE ListLinks{};

  EXPRESSION_RECORD* Condition = nullptr;
  const CONDITION_LIST* Enclosing = nullptr;

  // The strongest of these conditions that held at their last evaluations, while Stamp says it is still so.
  mutable UINTN Stamp = 0;
  mutable UINT8 Strongest = 0;
  // When these conditions were last all evaluated, in the count of changes to what they may read.
  mutable UINTN EvaluatedAt = 0;
};

// Null when no condition encloses its owner.
using ConditionListPtr = const CONDITION_LIST*;

// Statements

struct QUESTION_DEFAULT_RECORD {
  static constexpr UINTN SIGNATURE = Signature32("QDFT");
  UINTN Signature = SIGNATURE;
  LIST_NODE ListLinks{};

  EFI_DEFAULT_ID DefaultId = 0;
  BROWSER_VALUE Value;
  EXPRESSION_RECORD* ValueExpr = nullptr;  // takes the place of Value
};

struct ONE_OF_OPTION_RECORD {
  static constexpr UINTN SIGNATURE = Signature32("QOPT");
  UINTN Signature = SIGNATURE;
  LIST_NODE ListLinks{};

  EFI_STRING_ID OptionText = 0;
  UINT8 OptionFlags = 0;
  BROWSER_VALUE Value;
  EFI_IMAGE_ID OptionImage = 0;
  ConditionListPtr SuppressExpression;
};

struct STATEMENT_RECORD {
  static constexpr UINTN SIGNATURE = Signature32("FSTA");
  UINTN Signature = SIGNATURE;
  LIST_NODE ListLinks{};

  UINT8 Operand = 0;  // the opcode
  EFI_STRING_ID Prompt = 0;
  EFI_STRING_ID Help = 0;
  EFI_STRING_ID TextTwo = 0;

  EFI_QUESTION_ID QuestionId = 0;  // 0: the statement has no value
  EFI_VARSTORE_ID VarStoreId = 0;
  STORAGE_RECORD* Storage = nullptr;
  UINT16 VarStoreInfo = 0;  // an offset, or the string id of the value's name
  UINT16 StoreWidth = 0;
  UINT8 HeaderFlags = 0;
  PoolString VariableName;  // in a store of named values
  PoolString BlockElement;  // in a buffer store: "&OFFSET=...&WIDTH=..."

  // The value being edited. A string, a password and an ordered list keep theirs in the StoreWidth bytes of
  // BufferValue; HiiValue then holds the id of a string that mirrors the text, or points at the list.
  BROWSER_VALUE HiiValue;
  PoolBuffer BufferValue;
  // The string that the browser adds for a string or password, and the only one that it writes to or deletes.
  EFI_STRING_ID MirrorStringId = 0;
  UINT8 ElementType = 0;  // of an ordered list

  UINT8 OpcodeFlags = 0;
  UINT8 MaxContainers = 0;
  EFI_STRING_ID QuestionConfig = 0;
  UINT64 RangeMin = 0;  // for a text, in characters
  UINT64 RangeMax = 0;
  UINT64 RangeStep = 0;
  EFI_DEFAULT_ID ResetDefaultId = 0;
  EFI_GUID RefreshEventGroup{};
  bool IsLocked = false;

  EXPRESSION_RECORD* ValueExpr = nullptr;  // makes the question read-only
  RecordList<QUESTION_DEFAULT_RECORD> Defaults;
  RecordList<ONE_OF_OPTION_RECORD> Options;
  EFI_IMAGE_ID StatementImage = 0;
  UINT8 RefreshInterval = 0;  // seconds
  bool UnderSubtitle = false;
  RecordList<EXPRESSION_RECORD> InconsistentChecks;
  RecordList<EXPRESSION_RECORD> NoSubmitChecks;
  ConditionListPtr Expression;
  EXPRESSION_RECORD* ReadExpr = nullptr;
  EXPRESSION_RECORD* WriteExpr = nullptr;

  bool HoldsText() const { return Operand == EFI_IFR_STRING_OP || Operand == EFI_IFR_PASSWORD_OP; }
  bool HoldsList() const { return Operand == EFI_IFR_ORDERED_LIST_OP; }
  bool IsDateOrTime() const { return Operand == EFI_IFR_DATE_OP || Operand == EFI_IFR_TIME_OP; }
  // Whether '+' and '-' step the value.
  bool IsAdjustable() const { return IsDateOrTime() || (Operand == EFI_IFR_NUMERIC_OP && RangeStep != 0); }
  bool WantsCallback() const { return (HeaderFlags & EFI_IFR_FLAG_CALLBACK) != 0; }
  bool IsStoredIn(STORE_KIND Kind) const { return Storage != nullptr && Storage->StoreKind == Kind; }
  // Whether the value has an edit copy and a saved copy, so that a change can be pending.
  bool HasEditCopy() const { return Storage != nullptr && Storage->StoreKind != STORE_KIND_EFI_VARIABLE; }

  // The text of a string or password, always terminated.
  CHAR16* Text() const { return BufferValue.Text<CHAR16>(); }
  // The StoreWidth bytes of the value as its store holds them.
  MutableBytes ValueBytes() { return BufferValue ? BufferValue.View() : MutableBytesAt(&HiiValue.Value, StoreWidth); }
};

// Forms and form sets

// FORM_KIND_OTHER is a form map that does not offer the standard method.
enum FORM_KIND : UINT16 { FORM_KIND_OTHER, FORM_KIND_STANDARD };

struct FORM_RECORD {
  static constexpr UINTN SIGNATURE = Signature32("FFRM");
  UINTN Signature = SIGNATURE;
  LIST_NODE ListLinks{};

  EFI_FORM_ID FormId = 0;
  EFI_STRING_ID FormTitle = 0;
  FORM_KIND FormKind = FORM_KIND_OTHER;
  EFI_IMAGE_ID FormImage = 0;
  bool IsModal = false;
  bool IsLocked = false;
  bool PendingChanges = false;
  bool ResetWhenSaved = false;                // a pending change needs a reset, which saving it makes due
  RecordList<EXPRESSION_RECORD> Expressions;  // all but the checks, which their questions own
  RecordList<STATEMENT_RECORD> Statements;
  RecordList<FORM_STORAGE_REQUEST> StorageRequests;
  ConditionListPtr SuppressExpression;
};

struct FORMSET_RECORD {
  static constexpr UINTN SIGNATURE = Signature32("FBFS");
  UINTN Signature = SIGNATURE;
  LIST_NODE ListLinks{};

  EFI_HII_HANDLE PackageListHandle = nullptr;
  EFI_HANDLE OwnerDriverHandle = nullptr;
  const EFI_HII_CONFIG_ACCESS_PROTOCOL* DriverAccess = nullptr;  // a driver need not have one
  UINTN IfrLength = 0;                                           // after the parse, up to the form set's END
  PoolBuffer IfrData;

  EFI_GUID FormSetGuid{};
  EFI_STRING_ID FormSetTitle = 0;
  EFI_STRING_ID FormSetHelp = 0;
  UINT8 ClassGuidCount = 0;
  std::array<EFI_GUID, 3> ClassGuids{};
  UINT16 FormSetClass = 0;
  UINT16 FormSetSubClass = 0;
  EFI_IMAGE_ID FormSetImage = 0;

  // Statements and expression opcodes are built in the slots of these two blocks, not allocated one by one.
  PoolBuffer StatementArray;
  PoolBuffer ExprOpArray;

  RecordList<STORAGE_RECORD> Storages;
  RecordList<DEFAULT_STORE_RECORD> DefaultStores;
  RecordList<FORM_RECORD> Forms;
  RecordList<EXPRESSION_RECORD> FormSetConditions;  // the suppress-ifs that govern whole forms
  RecordList<CONDITION_LIST> ConditionLists;

  bool ReleaseDue = false;   // dropped from the retained form sets while they were being walked
  UINTN StoreSendsSeen = 0;  // by the end of its last showing
  UINTN ShownInCall = 0;     // the number of the call of SendForm that showed it last
};

// Each of these releases a record, however far its construction got, with all that it owns.
void FreeExpressionRecord(EXPRESSION_RECORD& Expression);
void FreeStorageRecord(STORAGE_RECORD& Storage);
void ReleaseStatementRecord(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Statement);
void FreeFormRecord(const FORMSET_RECORD& FormSet, FORM_RECORD& Form);
void FreeFormSetRecord(FORMSET_RECORD& FormSet);

void FreeExpressions(const RecordList<EXPRESSION_RECORD>& Expressions);

struct FormSetDeleter {
  void operator()(FORMSET_RECORD* FormSet) const { FreeFormSetRecord(*FormSet); }
};

// Owns a form set that is not among the retained ones.
using FormSetPtr = std::unique_ptr<FORMSET_RECORD, FormSetDeleter>;

bool FormSetHasPendingChanges(const FORMSET_RECORD& FormSet);
void SetFormSetPendingChanges(FORMSET_RECORD& FormSet, bool Value);

// The first match in list order, or null.
STORAGE_RECORD* FindStorageById(const FORMSET_RECORD& FormSet, EFI_VARSTORE_ID VarStoreId);
FORM_RECORD* FindFormById(const FORMSET_RECORD& FormSet, EFI_FORM_ID FormId);
FORM_RECORD* FindFormOfQuestion(const FORMSET_RECORD& FormSet, EFI_QUESTION_ID QuestionId);
STATEMENT_RECORD* FindQuestionInForm(const FORM_RECORD* Form, EFI_QUESTION_ID QuestionId);
EXPRESSION_RECORD* FindRuleById(const FORM_RECORD& Form, UINT8 RuleId);

}  // namespace Lorimel
