// A module that wraps the reset code's migration, so that temporary memory is overwritten the moment it has been left.
#include <Library/DebugLib.h>
#include <Library/PeiServicesLib.h>
#include <Ppi/TemporaryRamSupport.h>

extern "C" {
[[gnu::used]] decltype(EFI_PEI_TEMPORARY_RAM_SUPPORT_PPI::TemporaryRamMigration) gRealMigration;
}

namespace {

// What it pushes is copied with the stack, and popped from the copy.
[[gnu::naked]] EFI_STATUS MigrateAndScribble(EFI_PEI_SERVICES** /*PeiServices*/, EFI_PHYSICAL_ADDRESS /*From*/,
                                             EFI_PHYSICAL_ADDRESS /*To*/, UINTN /*Size*/) {
  asm(R"(
    push  %rdi
    push  %rdx
    push  %r9
    sub   $32, %rsp
    call  *gRealMigration(%rip)
    add   $32, %rsp
    pop   %rcx
    pop   %rdi
    mov   %rax, %rdx
    mov   $0xCD, %al
    rep stosb
    mov   %rdx, %rax
    pop   %rdi
    ret
  )");
}

constexpr EFI_PEI_TEMPORARY_RAM_SUPPORT_PPI MIGRATION{MigrateAndScribble};
constexpr EFI_PEI_PPI_DESCRIPTOR MIGRATION_DESCRIPTOR{LAST_PPI, &MIGRATION.Guid, &MIGRATION};

}  // namespace

extern "C" EFI_STATUS ScribblerEntry(EFI_PEI_FILE_HANDLE /*File*/, EFI_PEI_SERVICES** /*PeiServices*/) {
  const EFI_PEI_PPI_DESCRIPTOR* Real = nullptr;
  ASSERT_EFI_ERROR(ServiceLocatePpi(&MIGRATION.Guid, 0, &Real, nullptr));
  gRealMigration = static_cast<const EFI_PEI_TEMPORARY_RAM_SUPPORT_PPI*>(Real->Ppi)->TemporaryRamMigration;
  return ServiceReInstallPpi(Real, &MIGRATION_DESCRIPTOR);
}
