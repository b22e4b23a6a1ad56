// A run of IFR opcodes as a value, from which IfrForms.h puts form sets together.
//
// It lives on the compiler's heap, or on a host test's. An image holds only the bytes that FormsPackageOf leaves.
#pragma once

#include <Library/HiiPackageBlob.h>
#include <Uefi/Ifr.h>

#include <initializer_list>
#include <utility>

namespace Ifr {

class Code {
 public:
  // Appends what Write writes. It stands first because constant evaluation needs a template defined before its users.
  template <typename Function>
  constexpr Code& Extend(Function Write) {
    BlobWriter Measure;
    Write(Measure);
    if (Measure.Size() == 0) {
      return *this;
    }
    auto* Longer = new UINT8[Size + Measure.Size()];
    BlobWriter Writer{Longer};
    Writer.PutBytes({Data, Size});
    Write(Writer);
    delete[] Data;
    Data = Longer;
    Size = Writer.Size();
    return *this;
  }

  template <typename Record>
  constexpr Code& Put(const Record& Value) {
    return Extend([&](BlobWriter& Writer) { Writer.Put(Value); });
  }

  constexpr Code& operator+=(const Code& Other) {
    return Extend([&](BlobWriter& Writer) { Writer.PutBytes({Other.Data, Other.Size}); });
  }

  constexpr Code() = default;
  // Braces join their parts.
  constexpr Code(std::initializer_list<Code> Parts) {
    for (const Code& Part : Parts) {
      *this += Part;
    }
  }
  // An opcode that is only a header, such as an operator, stands for itself.
  constexpr Code(EFI_IFR_OPCODE OpCode) { Put(EFI_IFR_OP_HEADER::Of(OpCode, sizeof(EFI_IFR_OP_HEADER), false)); }
  constexpr Code(const Code& Other) { *this += Other; }
  constexpr Code& operator=(Code Other) {
    std::swap(Data, Other.Data);
    std::swap(Size, Other.Size);
    return *this;
  }
  constexpr ~Code() { delete[] Data; }

  constexpr const UINT8* data() const { return Data; }
  constexpr UINTN size() const { return Size; }
  constexpr const UINT8* begin() const { return Data; }
  constexpr const UINT8* end() const { return Data + Size; }

  // The header of the first opcode.
  constexpr EFI_IFR_OP_HEADER Header() const { return {Data[0], Data[1]}; }
  constexpr void SetHeader(EFI_IFR_OP_HEADER First) { BlobWriter{Data}.Put(First); }

 private:
  UINT8* Data = nullptr;
  UINTN Size = 0;
};

// Bytes as they stand, for encodings that the builders would never give.
constexpr Code Raw(std::initializer_list<UINT8> Values) {
  return Code{}.Extend([&](BlobWriter& Writer) { Writer.PutBytes(Values); });
}

// The bytes of a field or record.
template <typename Record>
constexpr Code Field(const Record& Value) {
  return Code{}.Put(Value);
}

// The low bytes of a number, and zeros where Width is greater than the number.
constexpr Code Number(UINT64 Value, UINTN Width) {
  return Code{}.Extend([&](BlobWriter& Writer) {
    for (UINTN Byte = 0; Byte < Width; ++Byte) {
      Writer.Put(static_cast<UINT8>(Byte < sizeof(Value) ? Value >> 8 * Byte : 0));
    }
  });
}

constexpr Code Ascii(const CHAR8* Text) {
  return Code{}.Extend([&](BlobWriter& Writer) { Writer.PutText(Text); });
}

// One opcode from its layout, whose header is filled in here, and the bytes that follow the layout.
template <typename Layout>
constexpr Code Op(const Layout& Fields, const Code& Tail = {}) {
  Code Result{Field(Fields), Tail};
  Result.SetHeader(EFI_IFR_OP_HEADER::Of(Layout::Kind, Result.size(), false));
  return Result;
}

// Opens a scope at the first opcode of Head, and closes it after Body.
constexpr Code Scope(const Code& Head, const Code& Body = {}) {
  Code Result{Head, Body, EFI_IFR_END_OP};
  Result.SetHeader(EFI_IFR_OP_HEADER::Of(Head.Header().OpCode, Head.Header().Length(), true));
  return Result;
}

// A scope only where there is something to put in it.
constexpr Code With(const Code& Head, const Code& Body) {
  return Body.size() == 0 ? Head : Scope(Head, Body);
}

constexpr void PutFormsPackage(BlobWriter& Writer, const Code& FormSets) {
  Writer.Put(EFI_HII_PACKAGE_HEADER::Of(EFI_HII_PACKAGE_FORMS, sizeof(EFI_HII_PACKAGE_HEADER) + FormSets.size()));
  Writer.PutBytes(FormSets);
}

template <auto Source>
constexpr void PutFormsPackageOf(BlobWriter& Writer) {
  PutFormsPackage(Writer, Source());
}

// A forms package behind a blob's length, for a test that builds it at run time: `HII_PACKAGE_BLOB{Result.data()}`.
constexpr Code FormsBlob(const Code& FormSets) {
  const Code Package = Code{}.Extend([&](BlobWriter& Writer) { PutFormsPackage(Writer, FormSets); });
  return {Number(sizeof(UINT32) + Package.size(), sizeof(UINT32)), Package};
}

}  // namespace Ifr

// The blob of the forms that `constexpr Ifr::Code Source()` gives, built at compile time.
template <auto Source>
inline constexpr HII_PACKAGE_BLOB FormsPackageOf = BlobOf<Ifr::PutFormsPackageOf<Source>>;
