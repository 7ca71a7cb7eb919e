/*
 * Forces the reflection class of each listed content type to be built by calling its StaticClass.
 * The returned pointers are dropped, since only the registration matters.
 */
#include "KestruneContent/KestruneContent.h"

#include "KestruneContent/Camera/BP_PlayerCameraManager.h"
#include "KestruneContent/AI/BP_PathFollower.h"
#include "KestruneContent/AI/BTT_PickWanderGoal.h"
#include "KestruneContent/AI/STT_WanderGoal.h"
#include "KestruneContent/AI/SmartObjectStations.h"
#include "KestruneContent/Characters/BP_CreatureBase.h"
#include "KestruneContent/Characters/BP_GnomeBase.h"
#include "KestruneContent/Characters/BP_IdentityBase.h"
#include "KestruneContent/Characters/BP_RevelMemberData.h"
#include "KestruneContent/Characters/DA_CharacterBase.h"
#include "KestruneContent/GAS/Abilities/GA_Jump.h"

namespace KestruneContent
{
	void RegisterContentClasses()
	{
		// A function-local static is initialised once, so the lambda runs on the first call and
		// later calls do nothing. A new content class needs its own line here, or this call will
		// not register it.
		static const bool bRegistered = []() {
			UDA_CharacterBase::StaticClass();
			UBP_IdentityBase::StaticClass();
			UBP_RevelMemberData::StaticClass();
			ABP_GnomeBase::StaticClass();
			ABP_PlayerCameraManager::StaticClass();
			ABP_CreatureBase::StaticClass();
			UBP_PathFollower::StaticClass();
			UBTT_PickWanderGoal::StaticClass();
			USTT_PickWanderGoal::StaticClass();
			USTT_WaitForArrival::StaticClass();
			UBP_SmartObjectActivity::StaticClass();
			UBP_SitActivity::StaticClass();
			UBP_EatActivity::StaticClass();
			UBP_DrinkActivity::StaticClass();
			UBP_StationSmartObjectComponent::StaticClass();
			ABP_SmartObjectStation::StaticClass();
			USTT_TransformLocation::StaticClass();
			UGA_Jump::StaticClass();
			return true;
		}();
		(void)bRegistered;
	}
}
