#include "KestruneGame/AISystem/Traits/GX_TraitBase.h"

KCLASS_DEFINE(UGX_TraitBase)

void UGX_TraitBase::PreSave()
{
	// Data assets have nothing of their own to prepare before a save.
	OnPresave();
}
