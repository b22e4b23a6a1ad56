// What the files of the parser share: its state, the opcode at hand, and a routine for each family of opcodes.
#pragma once

#include "LorimelDxe/Expression/Stacks.h"
#include "LorimelDxe/Parser/Parser.h"

#include <Library/ByteReader.h>
#include <Library/HiiRanges.h>

namespace Lorimel {

struct PARSE_STATE {
  FORMSET_RECORD& FormSet;
  Bytes Following;  // the IFR behind the opcode at hand

  FORM_RECORD* CurrentForm = nullptr;
  STATEMENT_RECORD* CurrentStatement = nullptr;  // the latest, even when its scope or its form has ended
  ONE_OF_OPTION_RECORD* CurrentOption = nullptr;
  QUESTION_DEFAULT_RECORD* CurrentDefault = nullptr;
  EXPRESSION_RECORD* CurrentExpression = nullptr;              // null between expressions
  RecordList<EXPRESSION_RECORD>* MapExpressionList = nullptr;  // of the innermost open MAP
  UINT8 MapScopeDepth = 0;

  bool InFormScope = false;
  bool InOptionScope = false;
  bool InDefaultScope = false;
  bool InSubtitleScope = false;
  bool SingleOpPending = false;  // the current expression ends with its next opcode

  // A disable-if outside every form is evaluated at once. When it holds, all up to its END is skipped.
  RecordList<EXPRESSION_RECORD> DisableConditions;
  bool SkipDisabled = false;
  UINTN DisableNesting = 0;

  UINTN NextStatementSlot = 0;
  UINTN NextExprOpSlot = 0;
};

// Reads the fields of one opcode in order. One that lacks a field yields zeros, and the parse then ends as malformed.
class OpReader : public ByteReader {
 public:
  explicit OpReader(IfrOp Op) : ByteReader{Op.Data}, Op{Op} { Skip(sizeof(EFI_IFR_OP_HEADER)); }

  UINT8 OpCode() const { return Op.Type(); }
  bool OpensScope() const { return Op.Header().Scope(); }

  // The fixed part of the opcode, as its layout. What varies in length is read after it.
  template <typename Layout>
  Layout Fixed() {
    Seek(0);
    return Read<Layout>();
  }

  UINT64 ReadNumber(UINTN Width) {
    UINT64 Number = 0;
    const ::Bytes Field = Bytes(Width);
    CopyMem(&Number, Field.data(), Field.size());
    return Number;
  }

  // A field that the opcode may end before.
  template <typename T>
  T ReadOptional() {
    return Remaining() >= sizeof(T) ? Read<T>() : T{};
  }

  const IfrOp Op;
};

// Stores.cpp
EFI_STATUS ParseStore(PARSE_STATE& State, OpReader& Reader);

// Binds a question to the store that it names.
EFI_STATUS BindQuestionToStore(PARSE_STATE& State, STATEMENT_RECORD& Question);

// Adds a question, whose width is now known, to the requests of its storage and of its form.
EFI_STATUS AddRequestElement(STATEMENT_RECORD& Question, FORM_RECORD& Form);

// Statements.cpp
EFI_STATUS ParseStatement(PARSE_STATE& State, OpReader& Reader);
EFI_STATUS ParseQuestion(PARSE_STATE& State, OpReader& Reader);
EFI_STATUS ParseOption(PARSE_STATE& State, OpReader& Reader);
EFI_STATUS ParseDefault(PARSE_STATE& State, OpReader& Reader);
EFI_STATUS ParseRefresh(PARSE_STATE& State, OpReader& Reader);

// Expressions.cpp
bool OpcodeBelongsToExpression(UINT8 Operand);

// An opcode that an expression follows, such as SUPPRESS_IF or VALUE.
EFI_STATUS ParseExpressionOwner(PARSE_STATE& State, OpReader& Reader);
EFI_STATUS ParseExpressionOp(PARSE_STATE& State, OpReader& Reader);

// The END of a scope that an expression opcode or a condition has opened.
EFI_STATUS EndExpressionScope(PARSE_STATE& State, UINT8 Opener);
void EndConditionScope(PARSE_STATE& State, UINT8 Opener);

}  // namespace Lorimel
