// The fixed parts of the two form sets. A link to a form that is absent makes the browser return, which is how the
// boot maintenance pages hand over to the file explorer.

#include "Halvane/BootMaint/Forms.h"

#include <Library/IfrForms.h>

#include "Halvane/StringIds.h"

namespace Halvane {
namespace {

using namespace Ifr;

constexpr UINT8 LONGEST_OPTIONAL_TEXT = 120;

constexpr QUESTION Reported(EFI_QUESTION_ID Id, EFI_STRING_ID Prompt, EFI_STRING_ID Help) {
  return {.Prompt = Prompt,
          .Help = Help,
          .QuestionId = Id,
          .VarStoreId = 0,
          .VarStoreInfo = 0,
          .Flags = EFI_IFR_FLAG_CALLBACK};
}

constexpr QUESTION Stored(EFI_QUESTION_ID Id, UINT16 Offset, EFI_STRING_ID Prompt, EFI_STRING_ID Help) {
  return {
      .Prompt = Prompt, .Help = Help, .QuestionId = Id, .VarStoreId = BMM_STORE_ID, .VarStoreInfo = Offset, .Flags = 0};
}

constexpr Code Link(EFI_FORM_ID Target, EFI_STRING_ID Prompt, EFI_STRING_ID Help) {
  return Goto(Reported(Target, Prompt, Help), Target);
}

constexpr Code Button(EFI_QUESTION_ID Id, EFI_STRING_ID Prompt) {
  return Action(Reported(Id, Prompt, Prompt));
}

constexpr Code BackToMain(EFI_QUESTION_ID Id) {
  QUESTION Question = Reported(Id, STR_BACK_TO_MAIN_PAGE, STR_BACK_TO_MAIN_PAGE);
  Question.Flags = 0;
  return Goto(Question, BMM_FORM_MAIN);
}

constexpr Code FormFilledLater(EFI_FORM_ID Id, EFI_STRING_ID Title) {
  return Form(Id, Title, Labels(Id));
}

// clang-format off
constexpr Code BmmForms() {
  return FormSet(SETUP_MAINTENANCE_FORMSET_GUID, STR_BMM_TITLE, STR_BLANK, {
      Class(0), SubClass(0), DefaultStores(),
      VarStore(SETUP_MAINTENANCE_FORMSET_GUID, BMM_STORE_ID, sizeof(BMM_NV_MAP), "BmmData"),

      Form(BMM_FORM_MAIN, STR_BMM_TITLE, {
          Link(BMM_FORM_BOOT_OPTIONS, STR_BOOT_OPTIONS, STR_BOOT_OPTIONS_HELP),
          Subtitle(STR_BLANK),
          Link(BMM_FORM_DRIVER_OPTIONS, STR_DRIVER_OPTIONS, STR_DRIVER_OPTIONS_HELP),
          Subtitle(STR_BLANK),
          Link(BMM_FORM_CONSOLES, STR_CONSOLE_OPTIONS, STR_CONSOLE_OPTIONS_HELP),
          Subtitle(STR_BLANK),
          Goto(Reported(BMM_QUESTION_BOOT_FROM_FILE, STR_BOOT_FROM_FILE, STR_BOOT_FROM_FILE_HELP),
               BMM_FORM_BOOT_FROM_FILE),
          Subtitle(STR_BLANK),
          Link(BMM_FORM_BOOT_NEXT, STR_SET_BOOT_NEXT, STR_SET_BOOT_NEXT_HELP),
          Link(BMM_FORM_TIMEOUT, STR_SET_TIMEOUT, STR_SET_TIMEOUT_HELP),
          Subtitle(STR_BLANK),
          Button(BMM_QUESTION_RESET, STR_RESET_SYSTEM),
      }),
      Form(BMM_FORM_BOOT_OPTIONS, STR_BOOT_OPTIONS, {
          BackToMain(1),
          Link(BMM_FORM_BOOT_ADD, STR_ADD_BOOT_OPTION, STR_ADD_BOOT_OPTION_HELP),
          Link(BMM_FORM_BOOT_DELETE, STR_DELETE_BOOT_OPTION, STR_VALID_IMMEDIATELY),
          Link(BMM_FORM_BOOT_ORDER, STR_CHANGE_BOOT_ORDER, STR_VALID_IMMEDIATELY),
          Subtitle(STR_BLANK),
          Labels(BMM_LABEL_LEGACY_LINKS),
      }),
      Form(BMM_FORM_DRIVER_OPTIONS, STR_DRIVER_OPTIONS, {
          BackToMain(2),
          Link(BMM_FORM_DRIVER_ADD, STR_ADD_DRIVER_OPTION, STR_ADD_DRIVER_OPTION_HELP),
          Link(BMM_FORM_DRIVER_DELETE, STR_DELETE_DRIVER_OPTION, STR_VALID_ON_NEXT_BOOT),
          Link(BMM_FORM_DRIVER_ORDER, STR_CHANGE_DRIVER_ORDER, STR_VALID_ON_NEXT_BOOT),
      }),
      FormFilledLater(BMM_FORM_BOOT_DELETE, STR_DELETE_BOOT_OPTION),
      FormFilledLater(BMM_FORM_BOOT_ORDER, STR_CHANGE_BOOT_ORDER),
      FormFilledLater(BMM_FORM_BOOT_NEXT, STR_SET_BOOT_NEXT),
      FormFilledLater(BMM_FORM_TIMEOUT, STR_SET_TIMEOUT),
      Form(BMM_FORM_DRIVER_ADD, STR_ADD_DRIVER_OPTION, {
          BackToMain(3),
          Link(BMM_FORM_DRIVER_ADD_FILE, STR_ADD_DRIVER_FROM_FILE, STR_ADD_DRIVER_FROM_FILE),
      }),
      FormFilledLater(BMM_FORM_DRIVER_DELETE, STR_DELETE_DRIVER_OPTION),
      FormFilledLater(BMM_FORM_DRIVER_ORDER, STR_CHANGE_DRIVER_ORDER),
      Form(BMM_FORM_CONSOLES, STR_CONSOLE_OPTIONS, {
          BackToMain(4),
          Link(BMM_FORM_CON_IN, STR_SELECT_CON_IN, STR_SELECT_CON_IN_HELP),
          Link(BMM_FORM_CON_OUT, STR_SELECT_CON_OUT, STR_SELECT_CON_OUT_HELP),
          Link(BMM_FORM_ERR_OUT, STR_SELECT_ERR_OUT, STR_SELECT_ERR_OUT_HELP),
          Link(BMM_FORM_CONSOLE_MODE, STR_SELECT_CONSOLE_MODE, STR_SELECT_CONSOLE_MODE_HELP),
          Link(BMM_FORM_COM_PORTS, STR_COM_SETUP, STR_COM_SETUP_HELP),
      }),
      FormFilledLater(BMM_FORM_CONSOLE_MODE, STR_SELECT_CONSOLE_MODE),
      FormFilledLater(BMM_FORM_COM_PORTS, STR_COM_SETUP),
      FormFilledLater(BMM_FORM_COM_ATTRIBUTES, STR_SET_COM_ATTRIBUTES),
      FormFilledLater(BMM_FORM_UNUSED_1, STR_ADD_BOOT_OPTION),
      FormFilledLater(BMM_FORM_UNUSED_2, STR_ADD_BOOT_OPTION),
      FormFilledLater(BMM_FORM_DRIVER_HANDLES, STR_ADD_DRIVER_FROM_HANDLE),
      FormFilledLater(BMM_FORM_DRIVER_HANDLE_DESCRIPTION, STR_MODIFY_DRIVER_DESCRIPTION),
      FormFilledLater(BMM_FORM_CON_IN, STR_SELECT_CON_IN),
      FormFilledLater(BMM_FORM_CON_OUT, STR_SELECT_CON_OUT),
      FormFilledLater(BMM_FORM_ERR_OUT, STR_SELECT_ERR_OUT),
      FormFilledLater(BMM_FORM_LEGACY_FLOPPY, STR_LEGACY_FLOPPY_ORDER),
      FormFilledLater(BMM_FORM_LEGACY_DISK, STR_LEGACY_DISK_ORDER),
      FormFilledLater(BMM_FORM_LEGACY_CD, STR_LEGACY_CD_ORDER),
      FormFilledLater(BMM_FORM_LEGACY_NET, STR_LEGACY_NET_ORDER),
      FormFilledLater(BMM_FORM_LEGACY_BEV, STR_LEGACY_BEV_ORDER),
  });
}

enum : EFI_QUESTION_ID { BOOT_DESCRIPTION = 1, BOOT_DATA, DRIVER_DESCRIPTION, DRIVER_DATA, DRIVER_RECONNECT };

constexpr Code OptionTexts(EFI_QUESTION_ID Description, EFI_QUESTION_ID Data) {
  return {
      String(Stored(Description, offsetof(FE_NV_MAP, DescriptionText), STR_INPUT_DESCRIPTION, STR_BLANK),
             SHORTEST_DESCRIPTION, LONGEST_DESCRIPTION),
      String(Stored(Data, offsetof(FE_NV_MAP, OptionalText), STR_INPUT_OPTIONAL_DATA, STR_BLANK),
             0, LONGEST_OPTIONAL_TEXT),
  };
}

constexpr Code ExplorerForms() {
  return FormSet(SETUP_FILE_BROWSE_FORMSET_GUID, STR_FILE_EXPLORER, STR_BLANK, {
      Class(0), SubClass(0), DefaultStores(),
      VarStore(SETUP_FILE_BROWSE_FORMSET_GUID, BMM_STORE_ID, sizeof(FE_NV_MAP), "FeData"),

      FormFilledLater(FE_FORM_LISTING, STR_FILE_EXPLORER),
      Form(FE_FORM_BOOT_DESCRIPTION, STR_MODIFY_BOOT_DESCRIPTION, {
          Labels(FE_FORM_BOOT_DESCRIPTION),
          Subtitle(STR_BLANK),
          OptionTexts(BOOT_DESCRIPTION, BOOT_DATA),
          Subtitle(STR_BLANK),
          Button(FE_QUESTION_BOOT_COMMIT, STR_COMMIT_AND_EXIT),
          Button(FE_QUESTION_BOOT_DISCARD, STR_DISCARD_AND_EXIT),
      }),
      Form(FE_FORM_DRIVER_DESCRIPTION, STR_MODIFY_DRIVER_DESCRIPTION, {
          Labels(FE_FORM_DRIVER_DESCRIPTION),
          Subtitle(STR_BLANK),
          OptionTexts(DRIVER_DESCRIPTION, DRIVER_DATA),
          CheckBox(Stored(DRIVER_RECONNECT, offsetof(FE_NV_MAP, Reconnect), STR_OPTION_RECONNECT, STR_OPTION_RECONNECT),
                   0, Default(EFI_IFR_TYPE_BOOLEAN, 1)),
          Subtitle(STR_BLANK),
          Button(FE_QUESTION_DRIVER_COMMIT, STR_COMMIT_AND_EXIT),
          Button(FE_QUESTION_DRIVER_DISCARD, STR_DISCARD_AND_EXIT),
      }),
  });
}
// clang-format on

static_assert(FormsBlob(BmmForms()).size() == 1666);

}  // namespace

constinit const HII_PACKAGE_BLOB gBmmForms = FormsPackageOf<BmmForms>;
constinit const HII_PACKAGE_BLOB gExplorerForms = FormsPackageOf<ExplorerForms>;

}  // namespace Halvane
