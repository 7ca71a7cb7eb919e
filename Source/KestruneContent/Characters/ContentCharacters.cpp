// The character classes of the content.
#include "KestruneContent/Characters/BP_GnomeBase.h"
#include "KestruneContent/Characters/DA_CharacterBase.h"

#include "KestruneGame/Character/Customization/GX_CharacterCustomizationComponent.h"

KCLASS_DEFINE(ABP_GnomeBase, KCLASS_CONTENT("/Game/Characters/Gnome/BP_GnomeBase"),
	KPROPERTY(CustomizationComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly))

ABP_GnomeBase::ABP_GnomeBase()
{
	CustomizationComponent = CreateDefaultSubobject<UGX_CharacterCustomizationComponent>(FName(TEXT("CustomizationComponent")));
}
