// The browser on the stand-in's HII database, with a scripted console and one driver.
#pragma once

#include <Protocol/FormBrowserControl.h>
#include <gmock/gmock.h>

#include "LorimelDxe/Browser/Driver.h"
#include "LorimelDxe/FormSet/Load.h"
#include "LorimelDxe/Values/Initial.h"
#include "LorimelDxe/Values/Question.h"
#include "Support/FormDriver.h"
#include "Support/HostHii.h"
#include "Support/ScriptedConsole.h"

namespace Lorimel {

inline constexpr EFI_GUID FORM_SET_GUID = "0C8E51D2-4B7A-4693-8F15-A2E9D3604C7B"_guid;
inline constexpr EFI_GUID OTHER_FORM_SET_GUID = "E47A2B96-D013-4C58-B6F2-7819C5AE0D34"_guid;

inline constexpr UINT8 U8 = EFI_IFR_TYPE_NUM_SIZE_8;
inline constexpr UINT8 U16 = EFI_IFR_TYPE_NUM_SIZE_16;
inline constexpr UINT8 U32 = EFI_IFR_TYPE_NUM_SIZE_32;

// A question by its id and its place in a store.
inline Ifr::QUESTION At(EFI_QUESTION_ID Id, EFI_VARSTORE_ID Store = 0, UINT16 Info = 0, UINT8 Flags = 0) {
  return {.QuestionId = Id, .VarStoreId = Store, .VarStoreInfo = Info, .Flags = Flags};
}

// A numeric question that takes every value of its type.
inline Ifr::Code AnyNumber(const Ifr::QUESTION& Question, UINT8 Type = U8, const Ifr::Code& Body = {}) {
  return Ifr::Numeric(Question, Type, {0, MAX_UINT64, 1}, Body);
}

inline Ifr::Code SetupFormSet(const Ifr::Code& Body, const EFI_GUID& Guid = FORM_SET_GUID) {
  return Ifr::FormSet(Guid, 0, 0, {EFI_HII_PLATFORM_SETUP_FORMSET_GUID}, Body);
}

inline STATEMENT_RECORD& QuestionOf(const FORMSET_RECORD& FormSet, EFI_QUESTION_ID Id) {
  return *FindQuestionInForm(FindFormOfQuestion(FormSet, Id), Id);
}

// Does what the user's editing does.
inline void Edit(FORMSET_RECORD& FormSet, EFI_QUESTION_ID Id, UINT64 Number) {
  FORM_RECORD& Form = *FindFormOfQuestion(FormSet, Id);
  QuestionOf(FormSet, Id).HiiValue.Value.u64 = Number;
  EXPECT_EQ(QuestionValueWrite(FormSet, Form, QuestionOf(FormSet, Id), VALUE_SOURCE_EDIT), EFI_SUCCESS);
  Form.PendingChanges = true;
}

class BrowserTest : public HiiTest {
 protected:
  explicit BrowserTest(SCRIPTED_CONSOLE_OPTIONS Options = {}) : Console{std::move(Options)} {
    EXPECT_EQ(DriverImageEntry(gLorimelImage, gImageHandle, gST), EFI_SUCCESS);
    Browser = LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>();
    Control = LocateProtocol<FORM_BROWSER_CONTROL_PROTOCOL>();
  }

  // Installs the driver's forms, or replaces them, and parses the first form set.
  EFI_STATUS Parse(const Ifr::Code& FormSets) {
    Loaded.reset();
    if (Driver.HiiHandle != nullptr) {
      Driver.Uninstall();
    }
    Driver.Install(FormSets);
    EFI_GUID Any{};
    return FormSetLoad(Driver.HiiHandle, Any, Loaded, true);
  }

  // Parses the first form set of the package list and gives it its values, as showing it would.
  static EFI_STATUS LoadForShowing(EFI_HII_HANDLE Handle, FormSetPtr& FormSet) {
    EFI_GUID Any{};
    RETURN_IF_ERROR(FormSetLoad(Handle, Any, FormSet, true));
    RETURN_IF_ERROR(FormSetSettingsInit(*FormSet));
    return FormSetValuesLoad(nullptr, *FormSet);
  }

  // Gives a form set with this body its values, as showing it would.
  void Open(const Ifr::Code& Body) {
    ASSERT_EQ(Parse(SetupFormSet(Body)), EFI_SUCCESS);
    ASSERT_EQ(FormSetSettingsInit(*Loaded), EFI_SUCCESS);
    ASSERT_EQ(FormSetValuesLoad(nullptr, *Loaded), EFI_SUCCESS);
  }

  STATEMENT_RECORD& Question(EFI_QUESTION_ID Id) const { return QuestionOf(*Loaded, Id); }
  FORM_RECORD* FormWith(EFI_QUESTION_ID Id) const { return FindFormOfQuestion(*Loaded, Id); }

  EFI_STATUS ReadFrom(VALUE_SOURCE Source, EFI_QUESTION_ID Id) const {
    return QuestionValueRead(*Loaded, *FormWith(Id), Question(Id), Source);
  }
  EFI_STATUS WriteTo(VALUE_SOURCE Target, EFI_QUESTION_ID Id) const {
    return QuestionValueWrite(*Loaded, *FormWith(Id), Question(Id), Target);
  }
  UINT64 NumberIn(VALUE_SOURCE Source, EFI_QUESTION_ID Id) const {
    EXPECT_EQ(ReadFrom(Source, Id), EFI_SUCCESS);
    return Question(Id).HiiValue.Number();
  }

  ScriptedConsole Console;
  FormDriver Driver;
  FormSetPtr Loaded;
  const EFI_FORM_BROWSER2_PROTOCOL* Browser = nullptr;
  const FORM_BROWSER_CONTROL_PROTOCOL* Control = nullptr;
};

}  // namespace Lorimel
