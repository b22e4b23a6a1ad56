// The run-time opcode builders, and the update of a registered form.
#include "Support/SamplePackageList.h"

namespace {

using namespace Ifr;

class HiiOpCodesTest : public HiiTest {
 protected:
  // What has been built since the last call.
  ByteVector Built() {
    const OpCodeBufferPtr Old = std::exchange(Buffer, HiiOpCodeBufferNew());
    return ToVector({HiiOpCodeBufferData(Old.get()), HiiOpCodeBufferUsed(Old.get())});
  }

  static ByteVector FormsOf(EFI_HII_HANDLE Handle) { return ToVector((*PackagesOf(*Export(Handle)).begin()).Body()); }

  OpCodeBufferPtr Buffer = HiiOpCodeBufferNew();
};

TEST_F(HiiOpCodesTest, WritesStatementsAndValues) {
  HiiOpCodeSubtitle(Buffer.get(), 1, 2, EFI_IFR_FLAGS_HORIZONTAL, 1);
  HiiOpCodeAction(Buffer.get(), 3, 1, 2, EFI_IFR_FLAG_CALLBACK, 5);
  HiiOpCodeGoto(Buffer.get(), 5, 1, 2, EFI_IFR_FLAG_CALLBACK, 3);
  HiiOpCodeEnd(Buffer.get());
  const Code Question = Raw({1, 0, 2, 0, 3, 0, 0, 0, 0, 0, 4, 5, 0});
  EXPECT_EQ(Built(), ToVector(Code{Raw({0x02, 0x87, 1, 0, 2, 0, 1, 0x0C, 15}), Question, Raw({0x0F, 15}), Question,
                                   Raw({0x29, 2})}));

  HiiOpCodeOneOfOption(Buffer.get(), 7, 0x31, EFI_IFR_TYPE_NUM_SIZE_16, 0xFF'1234);
  HiiOpCodeDefault(Buffer.get(), 1, EFI_IFR_TYPE_TIME, 0xFF01'0203);
  EXPECT_EQ(Built(), ToVector(Code{Raw({0x09, 28, 7, 0, 0x30, 1}), Number(0x1234, 22), Raw({0x5B, 27, 1, 0, 5}),
                                   Number(0x01'0203, 22)}));

  HiiOpCodeLabel(Buffer.get(), 0x1000);
  HiiOpCodeGuid(Buffer.get(), &OTHER_GUID, nullptr, 19);
  EXPECT_EQ(Built(), ToVector(Code{Raw({0x5F, 21}), Field(IFR_EXTENSION_GUID), Raw({0, 0, 0x10, 0x5F, 19}),
                                   Field(OTHER_GUID), Raw({0})}));
}

TEST_F(HiiOpCodesTest, PutsOptionsAndDefaultsInAQuestionsScope) {
  const OpCodeBufferPtr Options = HiiOpCodeBufferNew();
  const OpCodeBufferPtr Defaults = HiiOpCodeBufferNew();
  HiiOpCodeAppendRaw(Options.get(), "O", 1);
  HiiOpCodeAppendRaw(Defaults.get(), "D", 1);
  const auto Question = [](UINT8 OpCode, UINT8 Length, const Code& Rest) {
    return ToVector(Code{Raw({OpCode, Length, 4, 0, 5, 0, 1, 0, 2, 0, 3, 0, 0x10}), Rest});
  };

  HiiOpCodeCheckBox(Buffer.get(), 1, 2, 3, 4, 5, 0x10, 1, Defaults.get());
  EXPECT_EQ(Built(), Question(0x06, 0x8E, Raw({1, 'D', 0x29, 2})));
  HiiOpCodeNumeric(Buffer.get(), 1, 2, 3, 4, 5, 0x10, 0x11, 1, 0xF'000A, 2);
  EXPECT_EQ(Built(), Question(0x07, 38, {Raw({0x11, 1, 0, 10, 0, 2, 0}), Number(0, 18)}));
  HiiOpCodeString(Buffer.get(), 1, 2, 3, 4, 5, 0x10, 0xFF, 6, 75);
  EXPECT_EQ(Built(), Question(0x1C, 16, Raw({6, 75, 1})));
  HiiOpCodeOneOf(Buffer.get(), 1, 2, 3, 4, 5, 0x10, 1, Options.get(), Defaults.get());
  EXPECT_EQ(Built(), Question(0x05, 0x80 | 38, {Number(1, 25), Raw({'O', 'D', 0x29, 2})}));
  HiiOpCodeOrderedList(Buffer.get(), 1, 2, 3, 4, 5, 0x10, 1, EFI_IFR_TYPE_NUM_SIZE_32, 9, Options.get());
  EXPECT_EQ(Built(), Question(0x23, 0x8F, Raw({9, 1, 'O', 0x29, 2})));
}

TEST_F(HiiOpCodesTest, FindsAQuestionAgainAfterTheBufferHasMoved) {
  const OpCodeBufferPtr Options = HiiOpCodeBufferNew();
  HiiOpCodeBufferGrow(Options.get(), 600);
  EXPECT_EQ(Options->Capacity, 1624);
  HiiOpCodeEnd(Buffer.get());
  const UINT8* OneOf = HiiOpCodeOneOf(Buffer.get(), 1, 2, 3, 4, 5, EFI_IFR_FLAG_OPTIONS_ONLY, 0, Options.get());
  EXPECT_EQ(OneOf, Buffer->Data + 2);
  EXPECT_EQ(*OneOf, EFI_IFR_ONE_OF_OP);
}

TEST_F(HiiOpCodesTest, RefusesWhatTheEncodingCannotHold) {
  EXPECT_ASSERTS(HiiOpCodeDefault(Buffer.get(), 0, EFI_IFR_TYPE_OTHER, 0), "Type < 0x08");
  EXPECT_ASSERTS(HiiOpCodeGuid(Buffer.get(), &LIST_GUID, nullptr, 128), "(OpCodeSize + ExtensionSize) <= 0x7F");
  EXPECT_ASSERTS(HiiOpCodeGoto(Buffer.get(), 1, 2, 3, EFI_IFR_FLAG_OPTIONS_ONLY, 4),
                 "(QuestionFlags & (~(0x01 | 0x04 | 0x10))) == 0");
}

// The same labels stand in three places, of which only the last is in form 2 of the second form set.
Code FormsWith(const Code& Between) {
  return {FormSet(OTHER_GUID, 1, 1, Form(2, 1, Labels(7))),
          FormSet(LIST_GUID, 1, 1,
                  {Form(1, 1, Labels(7)), Form(2, 1, {Label(6), Label(7), Between, Label(IFR_LABEL_END)})})};
}

TEST_F(HiiOpCodesTest, ReplacesOrInsertsBetweenTheLabelsOfOneForm) {
  EFI_HII_HANDLE Handle = AddForms(FormsWith({}));
  const EFI_STRING_ID Added = HiiStringSet(Handle, 0, u"Added");
  for (const UINT16 Number : {1, 2}) {
    const FormSection Section{7};
    HiiOpCodeLabel(Section, Number);
    ASSERT_SUCCESS(Section.Update(Handle, &LIST_GUID, 2));
    EXPECT_EQ(FormsOf(Handle), ToVector(FormsWith(Label(Number))));
  }

  HiiOpCodeLabel(Buffer.get(), 7);
  HiiOpCodeLabel(Buffer.get(), 3);
  ASSERT_SUCCESS(HiiFormUpdate(Handle, &LIST_GUID, 2, Buffer.get(), nullptr));
  EXPECT_EQ(FormsOf(Handle), ToVector(FormsWith({Label(3), Label(2)})));
  EXPECT_EQ(TextOf(HiiStringGet(Handle, Added)), u"Added");
}

TEST_F(HiiOpCodesTest, UpdatesEveryPackageThatHasThePlace) {
  const Code Blob = FormsBlob(Form(1, 1, Labels(7)));
  EFI_HII_HANDLE Handle = HiiPackagesAdd(&LIST_GUID, nullptr, {{Blob.data()}, {Blob.data()}, {Blob.data()}});
  const UINTN OldLength = Export(Handle)->PackageLength;
  const FormSection Section{7};
  HiiOpCodeAction(Section, 1, 2, 3, 0, 0);
  ASSERT_SUCCESS(Section.Update(Handle, nullptr, 1));
  EXPECT_EQ(UINTN{Export(Handle)->PackageLength}, OldLength + 3 * sizeof(EFI_IFR_ACTION));
}

TEST_F(HiiOpCodesTest, ChangesNothingWithoutThePlace) {
  EFI_HII_HANDLE Handle = AddForms(FormsWith(Subtitle(1)));
  EXPECT_EQ(FormSection{8}.Update(Handle, &LIST_GUID, 2), EFI_NOT_FOUND);
  EXPECT_EQ(FormSection(7, 6).Update(Handle, &LIST_GUID, 2), EFI_NOT_FOUND);
  EXPECT_EQ(FormSection{7}.Update(Handle, &LIST_GUID, 3), EFI_NOT_FOUND);
  EXPECT_EQ(FormSection{7}.Update(Handle, &ZERO_GUID, 2), EFI_NOT_FOUND);
  EXPECT_EQ(FormsOf(Handle), ToVector(FormsWith(Subtitle(1))));
}

}  // namespace
