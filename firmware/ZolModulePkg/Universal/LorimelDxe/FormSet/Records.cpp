// Releasing and searching the records of a form set.
#include "LorimelDxe/FormSet/Records.h"

#include "LorimelDxe/FormSet/Strings.h"

namespace Lorimel {
namespace {

// For records that have no lists of their own.
template <typename Record>
void FreeAll(const RecordList<Record>& List) {
  for (Record& Entry : List) {
    PoolDeleter{}(&Entry);
  }
}

}  // namespace

void FreeExpressions(const RecordList<EXPRESSION_RECORD>& Expressions) {
  for (EXPRESSION_RECORD& Expression : Expressions) {
    FreeExpressionRecord(Expression);
  }
}

void FreeExpressionRecord(EXPRESSION_RECORD& Expression) {
  for (EXPRESSION_OP_RECORD& Op : Expression.OpList) {
    FreeExpressions(Op.MapExpressionList);
    std::destroy_at(&Op);
  }
  PoolDeleter{}(&Expression);
}

void FreeStorageRecord(STORAGE_RECORD& Storage) {
  FreeAll(Storage.NameValues);
  PoolDeleter{}(&Storage);
}

void ReleaseStatementRecord(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Statement) {
  FreeAll(Statement.Defaults);
  FreeAll(Statement.Options);
  FreeExpressions(Statement.InconsistentChecks);
  FreeExpressions(Statement.NoSubmitChecks);
  if (Statement.MirrorStringId != 0) {
    BrowserStringDelete(Statement.MirrorStringId, FormSet.PackageListHandle);
  }
  std::destroy_at(&Statement);
}

void FreeFormRecord(const FORMSET_RECORD& FormSet, FORM_RECORD& Form) {
  FreeExpressions(Form.Expressions);
  for (STATEMENT_RECORD& Statement : Form.Statements) {
    ReleaseStatementRecord(FormSet, Statement);
  }
  FreeAll(Form.StorageRequests);
  PoolDeleter{}(&Form);
}

void FreeFormSetRecord(FORMSET_RECORD& FormSet) {
  for (STORAGE_RECORD& Storage : FormSet.Storages) {
    FreeStorageRecord(Storage);
  }
  FreeAll(FormSet.DefaultStores);
  FreeExpressions(FormSet.FormSetConditions);
  for (FORM_RECORD& Form : FormSet.Forms) {
    FreeFormRecord(FormSet, Form);
  }
  FreeAll(FormSet.ConditionLists);
  PoolDeleter{}(&FormSet);
}

bool FormSetHasPendingChanges(const FORMSET_RECORD& FormSet) {
  return FormSet.Forms.Find([](const FORM_RECORD& Form) { return Form.PendingChanges; }) != nullptr;
}

void SetFormSetPendingChanges(FORMSET_RECORD& FormSet, bool Value) {
  for (FORM_RECORD& Form : FormSet.Forms) {
    Form.PendingChanges = Value;
  }
}

STORAGE_RECORD* FindStorageById(const FORMSET_RECORD& FormSet, EFI_VARSTORE_ID VarStoreId) {
  return FormSet.Storages.Find([=](const STORAGE_RECORD& Storage) { return Storage.VarStoreId == VarStoreId; });
}

FORM_RECORD* FindFormById(const FORMSET_RECORD& FormSet, EFI_FORM_ID FormId) {
  return FormSet.Forms.Find([=](const FORM_RECORD& Form) { return Form.FormId == FormId; });
}

FORM_RECORD* FindFormOfQuestion(const FORMSET_RECORD& FormSet, EFI_QUESTION_ID QuestionId) {
  return FormSet.Forms.Find([=](const FORM_RECORD& Form) { return FindQuestionInForm(&Form, QuestionId) != nullptr; });
}

STATEMENT_RECORD* FindQuestionInForm(const FORM_RECORD* Form, EFI_QUESTION_ID QuestionId) {
  if (Form == nullptr || QuestionId == 0) {
    return nullptr;
  }
  return Form->Statements.Find([=](const STATEMENT_RECORD& Question) { return Question.QuestionId == QuestionId; });
}

EXPRESSION_RECORD* FindRuleById(const FORM_RECORD& Form, UINT8 RuleId) {
  return Form.Expressions.Find(
      [=](const EXPRESSION_RECORD& Rule) { return Rule.ExprKind == EXPR_KIND_RULE && Rule.RuleId == RuleId; });
}

}  // namespace Lorimel
