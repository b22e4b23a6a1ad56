/*
 * Plays a driver that serves a form browser from two containers, Data for the buffer store and
 * Named for the name/value store. Text collects strings while a test composes its forms, and
 * Install or Update then packs both into one package list. Calls from the browser arrive through
 * the protocol's function pointers, which lead to Extract, Route and Call. These log the call
 * before they answer it, and a test steers the answers with the status fields and hooks.
 */
#include "Support/FormDriver.h"

#include <Library/HiiLib.h>
#include <Library/HiiStringTable.h>
#include <Library/ProtocolLib.h>
#include <gtest/gtest.h>

#include <sstream>

namespace {

// The id before this one belongs to the name of the language.
constexpr EFI_STRING_ID FIRST_TEXT_ID = HII_LANGUAGE_NAME_ID + 1;

HARDWARE_VENDOR_DEVICE_PATH UniqueNode() {
  static UINT32 Count = 0;
  HARDWARE_VENDOR_DEVICE_PATH Node{.Guid = FormDriver::STORE_GUID};
  // Configuration strings name a driver by its device path, so each instance needs a path of its
  // own.
  Node.Guid.Data1 = ++Count;
  return Node;
}

std::u16string HeaderOf(const CHAR16* Name, EFI_HANDLE Handle) {
  const PoolString Header = HiiConfigHdrBuild(&FormDriver::STORE_GUID, Name, Handle);
  return Header ? Header.get() : u"(no header)";
}

// What stands between the ampersands.
std::vector<std::u16string> ElementsOf(const std::u16string& Text) {
  std::vector<std::u16string> Elements;
  for (const CHAR16 Character : Text) {
    // The first character only opens an element and is not kept, so the text must begin with an
    // ampersand, as it does behind a header. "&A=1&B" gives "A=1" and "B", and an empty text gives
    // no elements.
    if (Character == u'&' || Elements.empty()) {
      Elements.emplace_back();
    } else {
      Elements.back() += Character;
    }
  }
  return Elements;
}

const EFI_HII_PACKAGE_LIST_HEADER* AsList(const Ifr::Code& List) {
  return reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(List.data());
}

}  // namespace

// The object is itself the protocol interface: its base holds three function pointers, and From
// casts the interface pointer back to the driver. It therefore has to stay at its address while
// the protocol is installed.
FormDriver::FormDriver()
    : EFI_HII_CONFIG_ACCESS_PROTOCOL{
          [](Self* This, const CHAR16* Request, const CHAR16**, CHAR16** Results) {
            return From(This).Extract(Request, Results);
          },
          [](Self* This, const CHAR16* Response, const CHAR16**) { return From(This).Route(Response); },
          [](Self* This, EFI_BROWSER_ACTION Action, EFI_QUESTION_ID Id, UINT8 Type, EFI_IFR_TYPE_VALUE* Value,
             EFI_BROWSER_ACTION_REQUEST* Request) {
            return From(This).Call({Action, Id, Type, Value, Request});
          }},
      Path{UniqueNode()} {}

EFI_STRING_ID FormDriver::Text(const std::u16string& Wanted) {
  const auto Index = std::ranges::find(Texts, Wanted) - Texts.begin();
  // A known text keeps its id, and a new one is added at the end. Texts never shrinks, so ids
  // handed out earlier stay valid in later package lists.
  if (Index == std::ssize(Texts)) {
    Texts.push_back(Wanted);
  }
  return static_cast<EFI_STRING_ID>(FIRST_TEXT_ID + Index);
}

Ifr::Code FormDriver::BufferStore(EFI_VARSTORE_ID Id, UINT16 Size) {
  // Declaring the store also sizes the bytes behind it; added bytes are zero. The name below has
  // to spell the same as STORE_NAME, from which DataHeader builds its header.
  Data.resize(Size);
  return Ifr::VarStore(STORE_GUID, Id, Size, "Data");
}

Ifr::Code FormDriver::PackageList(const Ifr::Code& FormSets) const {
  std::vector<HII_STRING_ROW> Rows;
  for (const std::u16string& Entry : Texts) {
    // Counts the ids in the same order as Text, so each row gets the id that the forms already
    // use. The rows only point into Texts.
    Rows.push_back({static_cast<EFI_STRING_ID>(FIRST_TEXT_ID + Rows.size()), Entry.c_str()});
  }
  const Ifr::Code Packages = Ifr::Code{}.Extend([&](BlobWriter& Writer) {
    Ifr::PutFormsPackage(Writer, FormSets);
    StringTable::PutPackage(Writer, Rows, StringTable::LANGUAGES[0]);
    Writer.Put(HII_END_PACKAGE);
  });
  // The length covers the list's own header too, so the packages have to be built first.
  const auto Length = static_cast<UINT32>(sizeof(EFI_HII_PACKAGE_LIST_HEADER) + Packages.size());
  return {Ifr::Field(EFI_HII_PACKAGE_LIST_HEADER{STORE_GUID, Length}), Packages};
}

void FormDriver::Install(const Ifr::Code& FormSets) {
  // After Uninstall the handle and its protocols remain, and a second Install reuses them. Without
  // a device path, the config access protocol creates the handle.
  if (Handle == nullptr && HasDevicePath) {
    ASSERT_EQ(InstallProtocols(Handle, Path.Get()), EFI_SUCCESS);
  }
  if (HasConfigAccess && ProtocolOn<EFI_HII_CONFIG_ACCESS_PROTOCOL>(Handle) == nullptr) {
    ASSERT_EQ(InstallProtocols<EFI_HII_CONFIG_ACCESS_PROTOCOL>(Handle, this), EFI_SUCCESS);
  }
  ASSERT_EQ(
      gHiiDatabaseProtocol->NewPackageList(gHiiDatabaseProtocol, AsList(PackageList(FormSets)), Handle, &HiiHandle),
      EFI_SUCCESS);
}

void FormDriver::Update(const Ifr::Code& FormSets) {
  // The new list carries all texts collected so far, those for the new forms included.
  ASSERT_EQ(gHiiDatabaseProtocol->UpdatePackageList(gHiiDatabaseProtocol, HiiHandle, AsList(PackageList(FormSets))),
            EFI_SUCCESS);
}

void FormDriver::Uninstall() {
  HiiPackagesRemove(std::exchange(HiiHandle, nullptr));
}

std::u16string FormDriver::DataHeader() const {
  return HeaderOf(STORE_NAME, Handle);
}

std::u16string FormDriver::NamedHeader() const {
  return HeaderOf(nullptr, Handle);
}

std::u16string FormDriver::PathText() const {
  std::u16string Digits;
  for (const UINT8 Byte : BytesOf(Path)) {
    Digits += PoolFormat(u"%02x", Byte).get();
  }
  return Digits;
}

void FormDriver::Record(const std::string& Service, std::u16string ConfigString) {
  // A header is long and differs from driver to driver, so a short tag replaces it where the
  // string starts with it.
  for (const auto& [Header, Tag] : {std::pair{DataHeader(), u"<Data>"}, std::pair{NamedHeader(), u"<Named>"}}) {
    if (ConfigString.starts_with(Header)) {
      ConfigString.replace(0, Header.size(), Tag);
    }
  }
  Calls.push_back(Service + " " + std::string{ConfigString.begin(), ConfigString.end()});
}

EFI_STATUS FormDriver::Extract(const std::u16string& Request, CHAR16** Results) {
  Record("Extract", Request);
  // The call is already recorded, so a test sees refused requests too.
  RETURN_IF_ERROR(ExtractStatus);
  std::u16string Answer = NamedHeader();
  if (Request.starts_with(Answer)) {
    for (const std::u16string& Name : ElementsOf(Request.substr(Answer.size()))) {
      // With "01" stored under "Mode", the request "&Mode" is answered with "&Mode=01". A name not
      // seen before gets an empty entry in Named.
      Answer += u"&" + Name + u"=" + Named[Name];
    }
  } else {
    PoolString Block;
    const CHAR16* Progress = nullptr;
    RETURN_IF_ERROR(gHiiRoutingProtocol->BlockToConfig(gHiiRoutingProtocol, Request.c_str(), Data.data(), Data.size(),
                                                       OutPtr{Block}, &Progress));
    Answer = Block.get();
  }
  // The hook may rewrite the answer before it is copied to the pool, where the copy passes to the
  // caller.
  if (OnExtract) {
    OnExtract(Answer);
  }
  *Results = StrDuplicate(Answer.c_str()).release();
  return *Results != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS FormDriver::Route(const std::u16string& Response) {
  Record("Route", Response);
  // The hook runs before the status is looked at, so it can still choose the result of this very
  // call. With an error status neither container changes.
  if (OnRoute) {
    OnRoute();
  }
  RETURN_IF_ERROR(RouteStatus);
  if (!Response.starts_with(NamedHeader())) {
    UINTN Size = Data.size();
    const CHAR16* Progress = nullptr;
    return gHiiRoutingProtocol->ConfigToBlock(gHiiRoutingProtocol, Response.c_str(), Data.data(), &Size, &Progress);
  }
  for (const std::u16string& Pair : ElementsOf(Response.substr(NamedHeader().size()))) {
    const UINTN Equals = Pair.find(u'=');
    Named[Pair.substr(0, Equals)] = Pair.substr(Equals + 1);
  }
  return EFI_SUCCESS;
}

EFI_STATUS FormDriver::Call(const CALLBACK_CALL& Arguments) {
  constexpr const CHAR8* ACTION_NAMES[] = {"CHANGING", "CHANGED", "RETRIEVE", "FORM_OPEN", "FORM_CLOSE"};
  std::ostringstream Entry;
  if (Arguments.Action < std::size(ACTION_NAMES)) {
    Entry << ACTION_NAMES[Arguments.Action];
  } else {
    // Actions without a name appear in hex, such as 0x1000. Switching back to decimal keeps the
    // question id after it decimal.
    Entry << std::showbase << std::hex << Arguments.Action << std::dec;
  }
  Entry << " " << Arguments.QuestionId;
  // Only the two change actions log a value, and only for the numeric types and booleans.
  // Otherwise Value is not touched here.
  if (Arguments.Action <= EFI_BROWSER_ACTION_CHANGED && Arguments.Type <= EFI_IFR_TYPE_BOOLEAN) {
    Entry << " = " << UINT64{Arguments.Value->u64};
  }
  Calls.push_back(Entry.str());
  return OnCallback ? OnCallback(Arguments) : EFI_UNSUPPORTED;
}
