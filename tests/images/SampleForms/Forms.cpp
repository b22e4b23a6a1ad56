// The two sample form sets and their texts.
#include <Library/HiiStringTable.h>
#include <Library/IfrForms.h>

#include "SampleForms/SampleForms.h"

namespace SampleForms {
namespace {

using namespace Ifr;

// The ids count up without gaps from the language name's. Unstored derives question ids from them,
// so moving an entry here changes those too.
enum STRING_ID : EFI_STRING_ID {
  STR_TITLE = HII_LANGUAGE_NAME_ID + 1,
  STR_HELP,
  STR_GENERAL,
  STR_TURBO,
  STR_TURBO_HELP,
  STR_SPEED,
  STR_SPEED_HELP,
  STR_SLOW,
  STR_MEDIUM,
  STR_FAST,
  STR_RETRIES,
  STR_UNLUCKY,
  STR_TOO_MANY,
  STR_VOLTAGE,
  STR_PORT,
  STR_NAME,
  STR_ORDER,
  STR_DISK,
  STR_CD,
  STR_NETWORK,
  STR_DATE,
  STR_TIME,
  STR_MORE,
  STR_PASSWORD,
  STR_DRIVER_PASSWORD,
  STR_MANUFACTURING,
  STR_VERSION,
  STR_VERSION_NUMBER,
  STR_TO_LONG,
  STR_TO_MODAL,
  STR_TO_SECOND,
  STR_TO_LIVE,
  STR_TO_HIDDEN,
  STR_TO_RETRIES,
  STR_CLOCK,
  STR_TICKS,
  STR_EVENTS,
  STR_NOTICE,
  STR_DISMISS,
  STR_LIGHTS,
  STR_FIRST,
  STR_SWITCH,
  STR_GROUP,
  STR_ESSAY,
  STR_LAST,
  STR_FOOTNOTE,
};

// Holds one row for each STRING_ID, in the same order, so a new string needs an entry in both
// places.
constexpr HII_STRING_ROW TEXTS[] = {
    {STR_TITLE, u"Sample Settings"},
    {STR_HELP, u"Settings of every kind"},
    {STR_GENERAL, u"General"},
    {STR_TURBO, u"Turbo"},
    {STR_TURBO_HELP,
     u"Line 01\nLine 02\nLine 03\nLine 04\nLine 05\nLine 06\nLine 07\nLine 08\nLine 09\n"
     u"Line 10\nLine 11\nLine 12\nLine 13\nLine 14\nLine 15\nLine 16\nLine 17\nLine 18\n"
     u"Line 19\nLine 20\nLine 21\nLine 22\nLine 23\nLine 24\nLine 25\nLine 26\n"},
    {STR_SPEED, u"Speed"},
    {STR_SPEED_HELP, u"How fast it goes"},
    {STR_SLOW, u"Slow"},
    {STR_MEDIUM, u"Medium"},
    {STR_FAST, u"Fast"},
    {STR_RETRIES, u"Retries"},
    {STR_UNLUCKY, u"Not thirteen"},
    {STR_TOO_MANY, u"Too many retries to save"},
    {STR_VOLTAGE, u"Voltage"},
    {STR_PORT, u"Port"},
    {STR_NAME, u"Name"},
    {STR_ORDER, u"Order"},
    {STR_DISK, u"Disk"},
    {STR_CD, u"CD"},
    {STR_NETWORK, u"Network"},
    {STR_DATE, u"Date"},
    {STR_TIME, u"Time"},
    {STR_MORE, u"More"},
    {STR_PASSWORD, u"Stored password"},
    {STR_DRIVER_PASSWORD, u"Driver password"},
    {STR_MANUFACTURING, u"Load factory values"},
    {STR_VERSION, u"Version"},
    {STR_VERSION_NUMBER, u"1.0"},
    {STR_TO_LONG, u"Long form"},
    {STR_TO_MODAL, u"Modal form"},
    {STR_TO_SECOND, u"Second form set"},
    {STR_TO_LIVE, u"Live values"},
    {STR_TO_HIDDEN, u"Turbo form"},
    {STR_TO_RETRIES, u"Back to the retries"},
    {STR_CLOCK, u"Clock"},
    {STR_TICKS, u"Ticks"},
    {STR_EVENTS, u"Events"},
    {STR_NOTICE, u"Read this first"},
    {STR_DISMISS, u"Dismiss"},
    {STR_LIGHTS, u"Lights"},
    {STR_FIRST, u"First entry"},
    {STR_SWITCH, u"Switch"},
    {STR_GROUP, u"Group"},
    {STR_ESSAY, u"A prompt that is much too long for its column, and so takes four rows"},
    {STR_LAST, u"Last entry"},
    {STR_FOOTNOTE, u"That is all"},
};

enum FORM_ID : EFI_FORM_ID { FORM_MAIN = 1, FORM_MORE, FORM_LIVE, FORM_LONG, FORM_MODAL, FORM_TURBO };

// Both form sets declare their store under this id. It must not be 0, which in a question's header
// means that it has no store.
constexpr EFI_VARSTORE_ID STORE = 1;
constexpr UINT8 BYTE = EFI_IFR_TYPE_NUM_SIZE_8;
constexpr UINT8 DECIMAL_BYTE = EFI_IFR_NUMERIC_SIZE_1 | EFI_IFR_DISPLAY_UINT_DEC;
// Counts characters, not bytes. It equals the length of the Name and Password arrays in SETTINGS,
// so a text of full length fills its array to the last element.
constexpr UINT16 TEXT_LENGTH = 8;

// Questions that nothing refers to take their ids from their offsets or their prompts.
constexpr QUESTION Stored(EFI_STRING_ID Prompt, UINTN Offset, EFI_QUESTION_ID Id = 0, EFI_STRING_ID Help = 0) {
  const auto Info = static_cast<UINT16>(Offset);
  // Different fields have different offsets, which keeps these ids apart, and adding
  // FIRST_PLAIN_QUESTION keeps them clear of the named ones. Speed lies at 33, behind two texts of
  // 16 bytes and Turbo, so its id is 5 + 33 = 38.
  return {Prompt, Help, Id != 0 ? Id : static_cast<EFI_QUESTION_ID>(FIRST_PLAIN_QUESTION + Info), STORE, Info};
}

constexpr QUESTION Unstored(EFI_STRING_ID Prompt) {
  // An offset is smaller than SETTINGS, so adding that size puts these ids above those derived by
  // Stored. The prompt tells them apart, so two such questions in one form set need different
  // prompts.
  return {.Prompt = Prompt,
          .QuestionId = static_cast<EFI_QUESTION_ID>(FIRST_PLAIN_QUESTION + sizeof(SETTINGS) + Prompt)};
}

// The callback flag makes the browser call the driver about the question, for which no store is
// named. The driver recognises it by Id, hence the named ids.
constexpr QUESTION Interactive(EFI_STRING_ID Prompt, EFI_QUESTION_ID Id) {
  return {.Prompt = Prompt, .QuestionId = Id, .Flags = EFI_IFR_FLAG_CALLBACK};
}

// The boxes share one prompt, so their offsets are what makes their ids differ.
constexpr Code Switches(UINTN First, UINTN Count) {
  Code All;
  for (UINTN Index = First; Index < First + Count; ++Index) {
    All += CheckBox(Stored(STR_SWITCH, offsetof(SETTINGS, Switches) + Index));
  }
  return All;
}

// clang-format off
constexpr Code MainForm() {
  // Conditions refer to questions by id, so Turbo and Retries have named ones. Retries runs from 2
  // to 20 in steps of 5: counting up from the default 3 gives 8 and then 13, which InconsistentIf
  // refuses on entry, while NoSubmitIf refuses 19 on saving.
  return Form(FORM_MAIN, STR_TITLE, {
      Subtitle(STR_GENERAL),
      CheckBox(Stored(STR_TURBO, offsetof(SETTINGS, Turbo), QUESTION_TURBO, STR_TURBO_HELP)),
      GrayOutIf(EqIdVal(QUESTION_TURBO, 0), {
          Numeric(Stored(STR_VOLTAGE, offsetof(SETTINGS, Voltage)), EFI_IFR_DISPLAY_INT_DEC, {0, 0, 1}),
      }),
      OneOf(Stored(STR_SPEED, offsetof(SETTINGS, Speed), 0, STR_SPEED_HELP), BYTE, {
          Option(STR_SLOW, BYTE, 1, EFI_IFR_OPTION_DEFAULT_MFG),
          Option(STR_MEDIUM, BYTE, 2, EFI_IFR_OPTION_DEFAULT),
          Option(STR_FAST, BYTE, 3),
      }),
      Numeric(Stored(STR_RETRIES, offsetof(SETTINGS, Retries), QUESTION_RETRIES), DECIMAL_BYTE, {2, 20, 5}, {
          Default(BYTE, 3),
          InconsistentIf(STR_UNLUCKY, EqIdVal(QUESTION_RETRIES, 13)),
          NoSubmitIf(STR_TOO_MANY, EqIdVal(QUESTION_RETRIES, 19)),
      }),
      Numeric(Stored(STR_PORT, offsetof(SETTINGS, Port)), EFI_IFR_NUMERIC_SIZE_2 | EFI_IFR_DISPLAY_UINT_HEX, {0, 0xFFF, 0}),
      String(Stored(STR_NAME, offsetof(SETTINGS, Name)), 3, TEXT_LENGTH),
      OrderedList(Stored(STR_ORDER, offsetof(SETTINGS, Order)), 3, 0, {
          Option(STR_DISK, BYTE, 1),
          Option(STR_CD, BYTE, 2),
          Option(STR_NETWORK, BYTE, 3),
      }),
      Date(Stored(STR_DATE, offsetof(SETTINGS, Date))),
      Time(Stored(STR_TIME, offsetof(SETTINGS, Time))),
      Goto(Unstored(STR_MORE), FORM_MORE),
  });
}

constexpr Code MoreForm() {
  // The reset button loads the manufacturing defaults, under which Speed becomes 1 instead of the
  // standard 2. The link to the second form set needs its GUID, because a form id counts within
  // one set and FORM_MAIN exists in both.
  return Form(FORM_MORE, STR_MORE, {
      Password(Stored(STR_PASSWORD, offsetof(SETTINGS, Password)), 0, TEXT_LENGTH),
      Password(Interactive(STR_DRIVER_PASSWORD, QUESTION_DRIVER_PASSWORD), 0, TEXT_LENGTH),
      ResetButton(STR_MANUFACTURING, 0, EFI_HII_DEFAULT_CLASS_MANUFACTURING),
      Text(STR_VERSION, 0, STR_VERSION_NUMBER),
      Goto(Unstored(STR_TO_LIVE), FORM_LIVE),
      Goto(Unstored(STR_TO_LONG), FORM_LONG),
      Goto(Unstored(STR_TO_MODAL), FORM_MODAL),
      Goto(Unstored(STR_TO_HIDDEN), FORM_TURBO),
      GotoQuestion(Unstored(STR_TO_RETRIES), {.QuestionId = QUESTION_RETRIES, .FormId = FORM_MAIN}),
      GotoQuestion(Unstored(STR_TO_SECOND), {.FormId = FORM_MAIN, .FormSetGuid = SECOND_FORM_SET_GUID}),
  });
}

constexpr Code OtherForms() {
  // Switches 0 to 11, the long prompt's 12 and then 13 to 23 cover the array's 24 bytes once. The
  // Turbo form is suppressed while Turbo is 0, but the link to it in MoreForm is not.
  return {
      Form(FORM_LIVE, STR_TO_LIVE, {
          Time(Unstored(STR_CLOCK), QF_TIME_STORAGE_TIME),
          Numeric(Stored(STR_TICKS, offsetof(SETTINGS, Ticks)), DECIMAL_BYTE, {}, Refresh(3)),
          Numeric(Stored(STR_EVENTS, offsetof(SETTINGS, Events)), DECIMAL_BYTE, {}, RefreshOn(REFRESH_GROUP_GUID)),
      }),
      Form(FORM_LONG, STR_TO_LONG, {
          Action(Unstored(STR_FIRST)),
          Switches(0, 12),
          Subtitle(STR_GROUP, {CheckBox(Stored(STR_ESSAY, offsetof(SETTINGS, Switches) + 12)), Switches(13, 11)}),
          Action(Unstored(STR_LAST)),
          Subtitle(STR_FOOTNOTE),
      }),
      Form(FORM_MODAL, STR_NOTICE, {EFI_IFR_MODAL_TAG_OP, Action(Interactive(STR_DISMISS, QUESTION_DISMISS))}),
      SuppressIf(EqIdVal(QUESTION_TURBO, 0), Form(FORM_TURBO, STR_TO_HIDDEN)),
  };
}

constexpr Code FormSets() {
  // A store id counts within one form set, so both sets declare the store. GUID and name are the
  // same, so Lights lies in the same SETTINGS as the first set's questions.
  const Code Stores{DefaultStores(), VarStore(MAIN_FORM_SET_GUID, STORE, sizeof(SETTINGS), "Settings")};
  return {
      FormSet(MAIN_FORM_SET_GUID, STR_TITLE, STR_HELP, {EFI_HII_PLATFORM_SETUP_FORMSET_GUID}, {
          Stores, MainForm(), MoreForm(), OtherForms(),
      }),
      FormSet(SECOND_FORM_SET_GUID, STR_TO_SECOND, 0, {
          Stores, Form(FORM_MAIN, STR_TO_SECOND, CheckBox(Stored(STR_LIGHTS, offsetof(SETTINGS, Lights)))),
      }),
  };
}
// clang-format on

}  // namespace

// The extern declarations in the header give both packages external linkage, which const alone
// would deny them. constinit stops the build if either cannot be made while compiling.
constinit const HII_PACKAGE_BLOB gForms = FormsPackageOf<FormSets>;
constinit const HII_PACKAGE_BLOB gStrings = StringPackagesOf<TEXTS>;

}  // namespace SampleForms
