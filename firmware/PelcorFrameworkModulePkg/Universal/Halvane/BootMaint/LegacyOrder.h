// The pages that order, enable and disable the devices of a legacy BIOS, one page for each device type.
#pragma once

#include "Halvane/BootMaint/State.h"

namespace Halvane {

inline constexpr QUESTION_RANGE LEGACY_PAGE_LINKS{BMM_FORM_LEGACY_FLOPPY, 5};

// Each place in a page's order is a question that offers all the page's devices.
inline constexpr QUESTION_RANGE LEGACY_POSITION_QUESTIONS{
    BMM_FIELD_QUESTIONS.At(offsetof(BMM_NV_MAP, LegacyFloppyOrder)), sizeof(LegacyOrder) * LEGACY_PAGE_LINKS.Count};

// Without a legacy BIOS the menus stay empty.
EFI_STATUS LegacyMenusBuild(BMM_STATE_RECORD& State);

// On the form of the boot options.
void LegacyLinksAdd(const BMM_STATE_RECORD& State);

void LegacyOrderPageBuild(BMM_STATE_RECORD& State, EFI_FORM_ID PageId);

// Makes a consistent order of one in which the user has changed a place. Value becomes what then stands there.
void LegacyOrderEdit(BMM_STATE_RECORD& State, EFI_QUESTION_ID QuestionId, EFI_IFR_TYPE_VALUE& Value);

// Writes "LegacyDevOrder", then "BootOrder", and then makes the devices' options active or inactive.
EFI_STATUS BmmApplyLegacyDeviceOrder(BMM_STATE_RECORD& State, EFI_FORM_ID PageId);

}  // namespace Halvane
