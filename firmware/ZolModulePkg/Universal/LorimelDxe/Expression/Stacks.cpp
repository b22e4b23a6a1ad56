// The stacks of the parser and of the evaluator.
#include "LorimelDxe/Expression/Stacks.h"

namespace Lorimel {
namespace {

constexpr UINTN STACK_GROWTH_STEP = 256;

// It has no destructor, so that it can be a global.
template <typename Entry>
class Stack {
 public:
  UINTN Depth() const { return Used; }
  std::span<const Entry> Entries() const { return {Base, Used}; }
  void Reset() { Used = 0; }

  EFI_STATUS Push(const Entry& Pushed) {
    if (Used == Capacity) {
      RETURN_IF_ERROR(Enlarge());
    }
    Base[Used++] = Pushed;
    return EFI_SUCCESS;
  }

  EFI_STATUS Pop(Entry& Popped, UINTN Floor = 0) {
    if (Used == Floor) {
      return EFI_ACCESS_DENIED;
    }
    Popped = Base[--Used];
    return EFI_SUCCESS;
  }

 private:
  EFI_STATUS Enlarge() {
    constexpr UINTN ENTRY_SIZE = sizeof(Entry[1]);
    void* Larger = PoolReallocate(Capacity * ENTRY_SIZE, (Capacity + STACK_GROWTH_STEP) * ENTRY_SIZE, Base);
    if (Larger == nullptr) {
      return EFI_OUT_OF_RESOURCES;
    }
    Base = static_cast<Entry*>(Larger);
    Capacity += STACK_GROWTH_STEP;
    return EFI_SUCCESS;
  }

  Entry* Base = nullptr;
  UINTN Capacity = 0;
  UINTN Used = 0;
};

using VALUE_STACK = Stack<BROWSER_VALUE>;
using POINTER_STACK = Stack<EXPRESSION_RECORD*>;

Stack<UINT8> gOpcodeScopeStack;
POINTER_STACK gOpenExpressionStack;
Stack<RecordList<EXPRESSION_RECORD>*> gMapListStack;
POINTER_STACK gFormConditionStack;
POINTER_STACK gStatementConditionStack;
POINTER_STACK gOptionConditionStack;
VALUE_STACK gEvalStack;
UINTN gEvalFloor = 0;

POINTER_STACK& ConditionStack(CONDITION_LEVEL Level) {
  if (Level == ConditionLevelForm) {
    return gFormConditionStack;
  }
  return Level == ConditionLevelStatement ? gStatementConditionStack : gOptionConditionStack;
}

}  // namespace

void ResetOpcodeScopes() {
  gOpcodeScopeStack.Reset();
}

EFI_STATUS OpenOpcodeScope(UINT8 Operand) {
  return gOpcodeScopeStack.Push(Operand);
}

EFI_STATUS CloseOpcodeScope(UINT8& Operand) {
  return gOpcodeScopeStack.Pop(Operand);
}

std::span<const UINT8> OpenOpcodeScopes() {
  return gOpcodeScopeStack.Entries();
}

void ResetMapListStack() {
  gMapListStack.Reset();
}

EFI_STATUS SaveOpenExpression(EXPRESSION_RECORD* Expression) {
  return gOpenExpressionStack.Push(Expression);
}

EFI_STATUS RestoreOpenExpression(EXPRESSION_RECORD*& Expression) {
  return gOpenExpressionStack.Pop(Expression);
}

EFI_STATUS SaveMapList(RecordList<EXPRESSION_RECORD>* List) {
  return gMapListStack.Push(List);
}

EFI_STATUS RestoreMapList(RecordList<EXPRESSION_RECORD>*& List) {
  return gMapListStack.Pop(List);
}

void ResetExpressionBuildStacks() {
  gOpenExpressionStack.Reset();
  gFormConditionStack.Reset();
  gStatementConditionStack.Reset();
  gOptionConditionStack.Reset();
}

EFI_STATUS PushCondition(EXPRESSION_RECORD& Expression, CONDITION_LEVEL Level) {
  return ConditionStack(Level).Push(&Expression);
}

EFI_STATUS PopCondition(CONDITION_LEVEL Level) {
  EXPRESSION_RECORD* Dropped = nullptr;
  return ConditionStack(Level).Pop(Dropped);
}

ConditionListPtr ConditionSnapshot(CONDITION_LEVEL Level) {
  const POINTER_STACK& Conditions = ConditionStack(Level);
  if (Conditions.Depth() == 0) {
    return nullptr;
  }
  ConditionListPtr Snapshot{&NewRecord<CONDITION_LIST>()};
  const bool Copied = Snapshot->Entries.AppendAll(Conditions.Entries());
  ASSERT(Copied);
  return Snapshot;
}

EFI_STATUS EvalPush(const BROWSER_VALUE& Value) {
  OwnedValue Copy;
  Copy = Value;
  RETURN_IF_ERROR(gEvalStack.Push(Copy));
  Copy.Release();
  return EFI_SUCCESS;
}

EFI_STATUS EvalPop(OwnedValue& Value) {
  BROWSER_VALUE Popped;
  RETURN_IF_ERROR(gEvalStack.Pop(Popped, gEvalFloor));
  Value.Adopt(Popped);
  return EFI_SUCCESS;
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
  return std::exchange(gEvalFloor, gEvalStack.Depth());
}

void LeaveEvalFrame(UINTN OldFloor) {
  OwnedValue Dropped;
  while (gEvalStack.Depth() > gEvalFloor) {
    EvalPop(Dropped);
  }
  gEvalFloor = OldFloor;
}

}  // namespace Lorimel
