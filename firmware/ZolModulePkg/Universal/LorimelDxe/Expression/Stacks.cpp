// The stacks of the parser and of the evaluator.
#include "LorimelDxe/Expression/Stacks.h"

namespace Lorimel {
namespace {

constexpr UINTN STACK_GROWTH_STEP = 256;

// It has no destructor, so that it can be a global.
template <typename Entry>
struct STACK {
  Entry* Base = nullptr;
  UINTN Depth = 0;
  UINTN Capacity = 0;

  EFI_STATUS Enlarge(UINTN EntrySize) {
    void* Larger = PoolReallocate(Capacity * EntrySize, (Capacity + STACK_GROWTH_STEP) * EntrySize, Base);
    if (Larger == nullptr) {
      return EFI_OUT_OF_RESOURCES;
    }
    Base = static_cast<Entry*>(Larger);
    Capacity += STACK_GROWTH_STEP;
    return EFI_SUCCESS;
  }
};

// Stacks of values, whose entries own the bytes of a buffer

using VALUE_STACK = STACK<BROWSER_VALUE>;

EFI_STATUS EnlargeValueStack(VALUE_STACK& Stack) {
  return Stack.Enlarge(sizeof(BROWSER_VALUE));
}

EFI_STATUS ValueStackPush(VALUE_STACK& Stack, const BROWSER_VALUE& Value) {
  if (Stack.Depth == Stack.Capacity) {
    RETURN_IF_ERROR(EnlargeValueStack(Stack));
  }
  OwnedValue Copy;
  RETURN_IF_ERROR(Copy.Assign(Value));
  Stack.Base[Stack.Depth++] = Copy.Release();
  return EFI_SUCCESS;
}

EFI_STATUS ValueStackPop(UINTN Floor, VALUE_STACK& Stack, OwnedValue& Value) {
  if (Stack.Depth == Floor) {
    return EFI_ACCESS_DENIED;
  }
  Value.Adopt(Stack.Base[--Stack.Depth]);
  return EFI_SUCCESS;
}

// Stacks of pointers, which own nothing

template <typename Target>
using POINTER_STACK = STACK<Target*>;

template <typename Target>
EFI_STATUS EnlargePointerStack(POINTER_STACK<Target>& Stack) {
  return Stack.Enlarge(sizeof(void*));
}

template <typename Target>
EFI_STATUS PointerStackPush(POINTER_STACK<Target>& Stack, Target* Entry) {
  if (Stack.Depth == Stack.Capacity) {
    RETURN_IF_ERROR(EnlargePointerStack(Stack));
  }
  Stack.Base[Stack.Depth++] = Entry;
  return EFI_SUCCESS;
}

template <typename Target>
EFI_STATUS PointerStackPop(POINTER_STACK<Target>& Stack, Target*& Entry) {
  if (Stack.Depth == 0) {
    return EFI_ACCESS_DENIED;
  }
  Entry = Stack.Base[--Stack.Depth];
  return EFI_SUCCESS;
}

VALUE_STACK gOpcodeScopeStack;
VALUE_STACK gEvalStack;
UINTN gEvalFloor = 0;

POINTER_STACK<EXPRESSION_RECORD> gOpenExpressionStack;
POINTER_STACK<RecordList<EXPRESSION_RECORD>> gMapListStack;
POINTER_STACK<const CONDITION_LIST> gFormConditionStack;
POINTER_STACK<const CONDITION_LIST> gStatementConditionStack;
POINTER_STACK<const CONDITION_LIST> gOptionConditionStack;

POINTER_STACK<const CONDITION_LIST>& ConditionStack(CONDITION_LEVEL Level) {
  if (Level == ConditionLevelForm) {
    return gFormConditionStack;
  }
  return Level == ConditionLevelStatement ? gStatementConditionStack : gOptionConditionStack;
}

}  // namespace

void ResetOpcodeScopes() {
  gOpcodeScopeStack.Depth = 0;
}

EFI_STATUS OpenOpcodeScope(UINT8 Operand) {
  return ValueStackPush(gOpcodeScopeStack, TypedValue(EFI_IFR_TYPE_NUM_SIZE_8, Operand));
}

EFI_STATUS CloseOpcodeScope(UINT8& Operand) {
  OwnedValue Opener;
  RETURN_IF_ERROR(ValueStackPop(0, gOpcodeScopeStack, Opener));
  Operand = Opener.Value.u8;
  return EFI_SUCCESS;
}

std::optional<UINT8> InnermostOpcodeScope() {
  if (gOpcodeScopeStack.Depth == 0) {
    return std::nullopt;
  }
  return gOpcodeScopeStack.Base[gOpcodeScopeStack.Depth - 1].Value.u8;
}

void ResetMapListStack() {
  gMapListStack.Depth = 0;
}

EFI_STATUS SaveOpenExpression(EXPRESSION_RECORD* Expression) {
  return PointerStackPush(gOpenExpressionStack, Expression);
}

EFI_STATUS RestoreOpenExpression(EXPRESSION_RECORD*& Expression) {
  return PointerStackPop(gOpenExpressionStack, Expression);
}

EFI_STATUS SaveMapList(RecordList<EXPRESSION_RECORD>* List) {
  return PointerStackPush(gMapListStack, List);
}

EFI_STATUS RestoreMapList(RecordList<EXPRESSION_RECORD>*& List) {
  return PointerStackPop(gMapListStack, List);
}

void ResetExpressionBuildStacks() {
  gOpenExpressionStack.Depth = 0;
  gFormConditionStack.Depth = 0;
  gStatementConditionStack.Depth = 0;
  gOptionConditionStack.Depth = 0;
}

EFI_STATUS PushCondition(FORMSET_RECORD& FormSet, EXPRESSION_RECORD& Expression, CONDITION_LEVEL Level) {
  CONDITION_LIST* Conditions = FormSet.ConditionLists.AppendNew();
  if (Conditions == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  Conditions->Condition = &Expression;
  Conditions->Enclosing = ConditionsInForce(Level);
  return PointerStackPush(ConditionStack(Level), static_cast<const CONDITION_LIST*>(Conditions));
}

EFI_STATUS PopCondition(CONDITION_LEVEL Level) {
  const CONDITION_LIST* Dropped = nullptr;
  return PointerStackPop(ConditionStack(Level), Dropped);
}

ConditionListPtr ConditionsInForce(CONDITION_LEVEL Level) {
  const POINTER_STACK<const CONDITION_LIST>& Stack = ConditionStack(Level);
  return Stack.Depth != 0 ? Stack.Base[Stack.Depth - 1] : nullptr;
}

EFI_STATUS EvalPush(const BROWSER_VALUE& Value) {
  return ValueStackPush(gEvalStack, Value);
}

EFI_STATUS EvalPop(OwnedValue& Value) {
  return ValueStackPop(gEvalFloor, gEvalStack, Value);
}

EFI_STATUS EvalPop(OwnedValue& First, OwnedValue& Second) {
  RETURN_IF_ERROR(EvalPop(Second));
  return EvalPop(First);
}

EFI_STATUS EvalPop(OwnedValue& First, OwnedValue& Second, OwnedValue& Third) {
  RETURN_IF_ERROR(EvalPop(Third));
  return EvalPop(First, Second);
}

UINTN EnterEvalFrame() {
  return std::exchange(gEvalFloor, gEvalStack.Depth);
}

void LeaveEvalFrame(UINTN OldFloor) {
  OwnedValue Dropped;
  while (gEvalStack.Depth > gEvalFloor) {
    EvalPop(Dropped);
  }
  gEvalFloor = OldFloor;
}

}  // namespace Lorimel
