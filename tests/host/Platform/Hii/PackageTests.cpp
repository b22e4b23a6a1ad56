// Package lists and their strings, through the library and the database under it.
#include <Library/VariableLib.h>

#include "Support/SamplePackageList.h"

namespace {

using Ifr::Ascii;
using Ifr::Code;
using Ifr::Field;
using Ifr::Number;
using Ifr::Raw;
using testing::ElementsAre;

class HiiPackagesTest : public HiiTest {
 protected:
  static Code Package(UINT8 Type, const Code& Body) {
    return {Ifr::Field(EFI_HII_PACKAGE_HEADER::Of(Type, 4 + Body.size())), Body};
  }

  static Code Strings(const Code& Blocks, const Code& Tag = Ascii("de"), UINT32 BlocksOffset = 49) {
    return Package(EFI_HII_PACKAGE_STRINGS, {Number(49, 4), Number(BlocksOffset, 4), Number(0, 34), Tag, Blocks});
  }

  static EFI_HII_HANDLE Add(const Code& Packages) {
    const Code Blob{Number(4 + Packages.size(), 4), Packages};
    return HiiPackagesAdd(&LIST_GUID, nullptr, {{Blob.data()}});
  }

  static EFI_STATUS Update(EFI_HII_HANDLE Handle, const Code& Packages) {
    const Code List{Ifr::Field(LIST_GUID), Number(24 + Packages.size(), 4), Packages, Ifr::Field(HII_END_PACKAGE)};
    return gHiiDatabaseProtocol->UpdatePackageList(gHiiDatabaseProtocol, Handle,
                                                   reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(List.data()));
  }

  static std::vector<EFI_HII_HANDLE> HandlesOf(const EFI_GUID* Guid) {
    std::vector<EFI_HII_HANDLE> Found;
    for (const auto Handles = HiiHandlesGet(Guid); Handles && Handles[Found.size()] != nullptr;) {
      Found.push_back(Handles[Found.size()]);
    }
    return Found;
  }

  static void Watch(EFI_HII_DATABASE_NOTIFY Function, EFI_HANDLE* Registration) {
    ASSERT_SUCCESS(gHiiDatabaseProtocol->RegisterPackageNotify(gHiiDatabaseProtocol, EFI_HII_PACKAGE_FORMS, nullptr,
                                                               Function, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK,
                                                               Registration));
  }
};

TEST_F(HiiPackagesTest, ExportsWhatWasAdded) {
  const Code Forms = Ifr::FormsBlob(Ifr::Form(1, 2));
  const HiiPackageListPtr List = Export(HiiPackagesAdd(&LIST_GUID, nullptr, {{Forms.data()}, TEST_STRINGS}));

  const Code Packages = Code{}.Extend([&](BlobWriter& Writer) {
    Writer.PutBytes(HII_PACKAGE_BLOB{Forms.data()}.Packages());
    Writer.PutBytes(TEST_STRINGS.Packages());
  });
  EXPECT_EQ(ToVector(BytesAt(List.get(), List->PackageLength)),
            ToVector(Code{Ifr::Field(LIST_GUID), Number(24 + Packages.size(), 4), Packages, Raw({4, 0, 0, 0xDF})}));
  EXPECT_EQ(Add({}), nullptr);
}

TEST_F(HiiPackagesTest, FindsListsByGuidUntilTheyAreRemoved) {
  EXPECT_EQ(HiiHandlesGet(nullptr), nullptr);
  int Drivers[2];
  EFI_HII_HANDLE First = HiiPackagesAdd(&LIST_GUID, &Drivers[0], {TEST_STRINGS});
  EFI_HII_HANDLE Other = HiiPackagesAdd(&OTHER_GUID, nullptr, {TEST_STRINGS});
  EFI_HII_HANDLE Second = HiiPackagesAdd(&LIST_GUID, &Drivers[1], {TEST_STRINGS});
  EXPECT_THAT(HandlesOf(nullptr), ElementsAre(First, Other, Second));
  EXPECT_THAT(HandlesOf(&LIST_GUID), ElementsAre(First, Second));
  EXPECT_EQ(HiiHandlesGet(&ZERO_GUID), nullptr);
  EFI_HANDLE Driver = nullptr;
  EXPECT_SUCCESS(gHiiDatabaseProtocol->GetPackageListHandle(gHiiDatabaseProtocol, Second, &Driver));
  EXPECT_EQ(Driver, &Drivers[1]);

  HiiPackagesRemove(First);
  EFI_HII_HANDLE Again = AddForms({});
  EXPECT_THAT(HandlesOf(&LIST_GUID), ElementsAre(Second, Again));
  EXPECT_EQ(HiiStringGet(First, STR_BLANK), nullptr);
  EXPECT_EQ(Update(First, {}), EFI_NOT_FOUND);
  EXPECT_ASSERTS(HiiPackagesRemove(First), "!EFI_ERROR (Status)");

  UINTN Size = 0;
  EXPECT_EQ(
      gHiiDatabaseProtocol->ListPackageLists(gHiiDatabaseProtocol, EFI_HII_PACKAGE_FORMS, nullptr, &Size, nullptr),
      EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, sizeof(Again));
}

TEST_F(HiiPackagesTest, RefusesMalformedPackagesAndKeepsTheOldOnes) {
  const Code Cases[] = {
      Raw({0, 0, 0, 2}),
      Raw({200, 0, 0, 2}),
      Package(EFI_HII_PACKAGE_STRINGS, Number(0, 8)),
      Strings({}),
      Strings({}, Raw({'d', 'e', 'u'})),
      Strings(Raw({0}), Ascii("de"), 4),
      Strings(Raw({0}), Ascii("de"), 0xFFFF'FFFF),
      Strings(Raw({0x14, 'a', 0, 0})),
      Strings(Raw({0x14, 'a', 0, 0, 0})),
      Strings(Raw({0x16, 2, 0, 0, 0, 0})),
      Strings(Raw({0x20, 1, 0, 0})),
      Strings(Raw({0x21, 0xFF, 0xFF, 0x14, 0, 0, 0})),
      Strings(Raw({0x30, 0x40, 0, 0})),
      Strings(Raw({0x55, 0})),
      {Strings(Raw({0})), Strings(Raw({0}))},
  };
  EFI_HII_HANDLE Handle = AddForms({});
  for (const Code& Bad : Cases) {
    SCOPED_TRACE(&Bad - Cases);
    EXPECT_EQ(Add(Bad), nullptr);
    EXPECT_EQ(Update(Handle, Bad), EFI_INVALID_PARAMETER);
  }
  EXPECT_EQ(TextOf(HiiStringGet(Handle, STR_CONTINUE)), u"Continue");
}

TEST_F(HiiPackagesTest, ReadsEveryKindOfStringBlock) {
  EFI_HII_HANDLE Handle = Add(Strings({
      Raw({0x10, 'a', 0xE9, 0}),                 // 1
      Raw({0x31, 0x40, 6, 0, 9, 9}),             // font information
      Raw({0x17, 0, 2, 0, 'b', 0, 0, 0, 0, 0}),  // 2 and 3
      Raw({0x22, 2, 0x20, 1, 0, 0}),             // 6 repeats 1
  }));
  EXPECT_EQ(TextOf(HiiStringGet(Handle, 1)), u"aé");
  ASSERT_EQ(HiiStringSet(Handle, 1, u"changed"), 1);
  std::vector<std::u16string> Texts;
  for (EFI_STRING_ID Id = 1; Id <= 7; ++Id) {
    Texts.push_back(TextOf(HiiStringGet(Handle, Id)));
  }
  EXPECT_THAT(Texts, ElementsAre(u"changed", u"b", u"", u"(null)", u"(null)", u"aé", u"(null)"));
}

// Texts of each length, whose characters have zero bytes on either side, some of them next to each other.
TEST_F(HiiPackagesTest, EndsEachTextAtItsTerminatorWhateverItsLength) {
  std::vector<std::u16string> Texts;
  Code Blocks;
  for (UINTN Length = 1; Length <= 10; ++Length) {
    std::u16string& Text = Texts.emplace_back();
    for (UINTN Index = 0; Index < Length; ++Index) {
      Text += u"\x0012\x3400\x0100\x00FFz"[(Length + Index) % 5];
    }
    Blocks += Field(EFI_HII_SIBT_STRING_UCS2);
    Blocks += Code{}.Extend([&](BlobWriter& Writer) { Writer.PutBytes(BytesAt(Text.c_str(), 2 * Length + 2)); });
  }
  EFI_HII_HANDLE Handle = Add(Strings({Blocks, Raw({0})}));
  for (UINTN Length = 1; Length <= Texts.size(); ++Length) {
    EXPECT_EQ(TextOf(HiiStringGet(Handle, Length)), Texts[Length - 1]) << Length;
  }
  // A package that ends within a text is refused, wherever it ends.
  for (UINTN Cut = 1; Cut <= 20; ++Cut) {
    const Code Unended = Code{Field(EFI_HII_SIBT_STRING_UCS2)}.Extend(
        [&](BlobWriter& Writer) { Writer.PutBytes(BytesAt(u"abcdefghij", Cut)); });
    EXPECT_EQ(Add(Strings(Unended)), nullptr) << Cut;
  }
}

TEST_F(HiiPackagesTest, ReadsAStringInTheBestLanguage) {
  EFI_HII_HANDLE Handle = AddForms({});
  EXPECT_STREQ(HiiSupportedLanguagesGet(Handle).get(), "en-US;fr-FR");
  EXPECT_EQ(TextOf(HiiStringGet(Handle, STR_CONTINUE)), u"Continue");
  EXPECT_EQ(TextOf(HiiStringGet(Handle, STR_EMPTY)), u"");
  EXPECT_EQ(HiiStringGet(Handle, STR_UNUSED), nullptr);
  PoolString Text;
  EXPECT_EQ(HiiStringRead(Handle, STR_UNUSED, Text), EFI_NOT_FOUND);

  // A value without a terminator still ends.
  ASSERT_SUCCESS(GlobalVariableWrite(u"PlatformLang", EFI_VARIABLE_BOOTSERVICE_ACCESS, BytesAt("fr-FR", 5)));
  EXPECT_EQ(TextOf(HiiStringGet(Handle, STR_CONTINUE)), u"Continuer");
  EXPECT_EQ(TextOf(HiiStringGet(Handle, STR_CONTINUE, "de")), u"Continuer");
  EXPECT_EQ(TextOf(HiiStringGet(Handle, STR_CONTINUE, "en-US")), u"Continue");
}

TEST_F(HiiPackagesTest, AddedStringsKeepTheirIdsThroughExportAndUpdate) {
  EFI_HII_HANDLE Handle = AddForms({});
  const EFI_STRING_ID EnglishOnly = HiiStringSet(Handle, 0, u"one", "en-US");
  const EFI_STRING_ID Both = HiiStringSet(Handle, 0, u"two");
  const EFI_STRING_ID German = HiiStringSet(Handle, 0, u"drei", "de");
  EXPECT_THAT((std::array{EnglishOnly, Both, German}), ElementsAre(6, 7, 8));
  EXPECT_EQ(HiiStringSet(Handle, STR_CONTINUE, u""), STR_CONTINUE);

  ASSERT_SUCCESS(gHiiDatabaseProtocol->UpdatePackageList(gHiiDatabaseProtocol, Handle, Export(Handle).get()));
  EXPECT_EQ(TextOf(HiiStringGet(Handle, EnglishOnly)), u"one");
  EXPECT_EQ(HiiStringGet(Handle, EnglishOnly, "fr-FR"), nullptr);
  EXPECT_EQ(TextOf(HiiStringGet(Handle, Both, "fr-FR")), u"two");
  EXPECT_EQ(TextOf(HiiStringGet(Handle, German, "de")), u"drei");
  EXPECT_EQ(TextOf(HiiStringGet(Handle, STR_CONTINUE, "fr-FR")), u"");

  EXPECT_EQ(HiiStringSet(Handle, 9, u"no such id"), 0);
  EXPECT_EQ(HiiStringSet(Handle, Both, u"no such language", "it"), 0);
  EXPECT_EQ(HiiStringSet(Handle, Both, u"no language", ""), 0);
}

TEST_F(HiiPackagesTest, StringIdsRunOutRatherThanWrap) {
  EFI_HII_HANDLE Handle = Add(Strings(Raw({0x21, 0xFD, 0xFF, 0x14, 0, 0, 0})));
  EXPECT_EQ(HiiStringSet(Handle, 0, u"last"), 0xFFFF);
  EXPECT_EQ(HiiStringSet(Handle, 0, u"too many"), 0);
}

TEST_F(HiiPackagesTest, LeaksNothingWhereverMemoryRunsOut) {
  const FormSection Section{7};
  HiiOpCodeEnd(Section);
  const UINTN Blocks = LivePoolBlocks();
  bool Completed = false;
  for (UINTN Successes = 0; !Completed; ++Successes) {
    FailPoolAllocations(Successes);
    if (EFI_HII_HANDLE Handle = AddForms(Ifr::Form(1, 1, Ifr::Labels(7)))) {
      const EFI_STRING_ID Id = HiiStringSet(Handle, 0, u"new", "de");
      const bool Updated = Id != 0 && Section.Update(Handle, nullptr, 1) == EFI_SUCCESS;
      // A string that is there is read, or the pool had no room for it.
      PoolString Text;
      const EFI_STATUS Read = HiiStringRead(Handle, STR_CONTINUE, Text);
      EXPECT_TRUE(Read == EFI_SUCCESS || Read == EFI_OUT_OF_RESOURCES) << Successes;
      Completed = Updated && HiiStringGet(Handle, Id, "de") && Read == EFI_SUCCESS;
      RestorePoolAllocations();
      EXPECT_EQ(TextOf(HiiStringGet(Handle, STR_CONTINUE)), u"Continue");
      HiiPackagesRemove(Handle);
    }
    ASSERT_EQ(LivePoolBlocks(), Blocks) << Successes;
  }
}

TEST_F(HiiPackagesTest, TellsOfRemovedFormsWhileTheListIsWhole) {
  static std::vector<std::u16string> Seen;
  static EFI_HANDLE Registrations[2];
  Watch(
      [](UINT8, const EFI_GUID*, const EFI_HII_PACKAGE_HEADER*, EFI_HII_HANDLE, EFI_HII_DATABASE_NOTIFY_TYPE) {
        Seen.emplace_back(u"once");
        return gHiiDatabaseProtocol->UnregisterPackageNotify(gHiiDatabaseProtocol, Registrations[0]);
      },
      &Registrations[0]);
  Watch(
      [](UINT8, const EFI_GUID*, const EFI_HII_PACKAGE_HEADER* Forms, EFI_HII_HANDLE Handle,
         EFI_HII_DATABASE_NOTIFY_TYPE) {
        EXPECT_EQ(Forms->Type(), EFI_HII_PACKAGE_FORMS);
        EXPECT_EQ(gHiiDatabaseProtocol->RemovePackageList(gHiiDatabaseProtocol, Handle), EFI_ACCESS_DENIED);
        Seen.push_back(TextOf(HiiStringGet(Handle, STR_CONTINUE)));
        return EFI_SUCCESS;
      },
      &Registrations[1]);

  HiiPackagesRemove(Add(Strings(Raw({0}))));
  EFI_HII_HANDLE Handle = AddForms({});
  EXPECT_TRUE(Seen.empty());
  EXPECT_SUCCESS(Update(Handle, Package(EFI_HII_PACKAGE_FORMS, Ifr::Form(1, 2))));
  HiiPackagesRemove(Handle);
  EXPECT_THAT(Seen, ElementsAre(u"once", u"Continue", u"Continue"));
}

}  // namespace
