/*
 * Registers the editable settings of a character's navigation component here rather than in the
 * header, which only forward-declares the path follower and navigation asset classes that two of
 * these properties refer to.
 */
#include "KestruneGame/AISystem/NavigationSystem/Data/NavigationComponentDataAsset.h"

#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/PathFollower/KestrunePathFollower.h"

KCLASS_DEFINE(UNavigationComponentDataAsset,
	KPROPERTY(PathFollower, CPF_Edit | CPF_BlueprintVisible),
	KPROPERTY(NavGenerationDataAsset, CPF_Edit),
	KPROPERTY(UseBlockDetection, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible),
	KPROPERTY(BlockDetectionDistance, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible),
	KPROPERTY(BlockDetectionInterval, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible),
	KPROPERTY(BlockDetectionSampleCount, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible))
