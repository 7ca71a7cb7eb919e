// UGX_TraitBase: the base of trait data assets, written by scripts and data. Its pre-save hook lets a
// script subclass fix up its data whenever the asset is saved (OnPresave, after the base's pre-save).
// There is no editor here to save assets: whoever writes trait assets (tools, tests) calls PreSave.
// Game thread only.
#pragma once

#include "Engine/Assets/PrimaryDataAsset.h"

class UGX_TraitBase : public UPrimaryDataAsset
{
	KCLASS_DECLARE(UGX_TraitBase, UPrimaryDataAsset)

public:
	UGX_TraitBase() = default;

	// Run before the asset is written: the base's pre-save, then OnPresave.
	virtual void PreSave();

protected:
	// Script event raised by PreSave.
	virtual void OnPresave() {}
};
