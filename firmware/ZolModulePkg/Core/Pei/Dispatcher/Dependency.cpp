// A stack machine for dependency expressions. It looks a PPI up only when its presence decides something.
#include "Pei/Dispatcher/Dependency.h"

#include <Library/ByteReader.h>
#include <Library/DebugLib.h>
#include <Library/FirmwareVolumeLib.h>
#include <Library/PeiServicesLib.h>
#include <Pi/Depex.h>

#include <optional>

namespace Ostrel {
namespace {

constexpr UINTN MAX_DEPEX_DEPTH = 64;

// With a PpiGuid it stands for whether that PPI is installed, and without for its Value.
struct DEPEX_OPERAND {
  bool Value;
  const EFI_GUID* PpiGuid;
};

bool DepexOperandValue(const DEPEX_OPERAND& Operand) {
  return Operand.PpiGuid == nullptr ? Operand.Value
                                    : !EFI_ERROR(ServiceLocatePpi(Operand.PpiGuid, 0, nullptr, nullptr));
}

const CHAR8* TruthText(bool Value) {
  return Value ? "TRUE" : "FALSE";
}

// Each operation gives the expression's result when it ends the evaluation, and nothing when that goes on.
class DepexMachine {
 public:
  using Outcome = std::optional<bool>;

  Outcome Step(ByteReader& Code) {
    switch (Code.Read<EFI_DEPEX_OPCODE>()) {
      case EFI_DEP_PUSH: return PushPpi(Code.View<EFI_GUID>());
      case EFI_DEP_TRUE: return PushConstant(true);
      case EFI_DEP_FALSE: return PushConstant(false);
      case EFI_DEP_AND: return Combine("AND", false);
      case EFI_DEP_OR: return Combine("OR", true);
      case EFI_DEP_NOT: return Negate();
      case EFI_DEP_END: return End();
      default: DEBUG(ERRLVL_DISPATCH, "  RESULT = FALSE (Invalid opcode)\n"); return false;
    }
  }

 private:
  static Outcome Underflow() {
    DEBUG(ERRLVL_DISPATCH, "  RESULT = FALSE (Underflow Error)\n");
    return false;
  }

  DEPEX_OPERAND& Top() { return Stack[Depth - 1]; }

  Outcome PushPpi(const EFI_GUID* Guid) {
    if (Guid == nullptr || Depth == MAX_DEPEX_DEPTH) {
      return false;
    }
    Stack[Depth++] = {false, Guid};
    DEBUG(ERRLVL_DISPATCH, "  PUSH GUID(%g) = %a\n", Guid, TruthText(DepexOperandValue(Top())));
    return std::nullopt;
  }

  Outcome PushConstant(bool Value) {
    DEBUG(ERRLVL_DISPATCH, "  %a\n", TruthText(Value));
    if (Depth == MAX_DEPEX_DEPTH) {
      return false;
    }
    Stack[Depth++] = {Value, nullptr};
    return std::nullopt;
  }

  // A top operand with the Deciding value is the result. Otherwise the one below it is, which need not be asked yet.
  Outcome Combine(const CHAR8* Name, bool Deciding) {
    DEBUG(ERRLVL_DISPATCH, "  %a\n", Name);
    if (Depth < 2) {
      return Underflow();
    }
    if (DepexOperandValue(Stack[--Depth]) == Deciding) {
      Top() = {Deciding, nullptr};
    }
    return std::nullopt;
  }

  Outcome Negate() {
    DEBUG(ERRLVL_DISPATCH, "  NOT\n");
    if (Depth == 0) {
      return Underflow();
    }
    Top() = {!DepexOperandValue(Top()), nullptr};
    return std::nullopt;
  }

  Outcome End() {
    DEBUG(ERRLVL_DISPATCH, "  END\n");
    if (Depth != 1) {
      return Underflow();
    }
    const bool Result = DepexOperandValue(Top());
    DEBUG(ERRLVL_DISPATCH, "  RESULT = %a\n", TruthText(Result));
    return Result;
  }

  DEPEX_OPERAND Stack[MAX_DEPEX_DEPTH];
  UINTN Depth = 0;
};

}  // namespace

bool EvaluateDepex(Bytes Expression) {
  DepexMachine Machine;
  for (ByteReader Code{Expression}; !Code.AtEnd();) {
    if (const DepexMachine::Outcome Result = Machine.Step(Code)) {
      return *Result;
    }
  }
  return false;
}

bool DepexSectionSatisfied(const void* SectionData) {
  return EvaluateDepex(FfsSectionDataAt(SectionData, EFI_SECTION_PEI_DEPEX));
}

}  // namespace Ostrel
