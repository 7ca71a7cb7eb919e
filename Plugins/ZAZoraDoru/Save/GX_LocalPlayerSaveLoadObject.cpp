/*
 * Stores and restores the state of one actor in a section of its own. SetPlayerActor has to be
 * called before saving or loading; the actor is held weakly, so once it is gone both do nothing.
 */
#include "ZAZoraDoru/Save/GX_LocalPlayerSaveLoadObject.h"

#include "Engine/GameFramework/Actor.h"
#include "ZAZoraDoru/Save/GX_SaveLog.h"
#include "ZAZoraDoru/Save/GX_SaveRecord.h"

namespace
{
	constexpr const TCHAR* LocalPlayerSectionName = TEXT("LocalPlayer");
}

void UGX_LocalPlayerSaveLoadObject::SetPlayerActor(AActor* InPlayerActor)
{
	PlayerActor = InPlayerActor;
}

AActor* UGX_LocalPlayerSaveLoadObject::GetPlayerActor() const
{
	return PlayerActor.Get();
}

void UGX_LocalPlayerSaveLoadObject::OnSave()
{
	// Without an actor the section stays as it was, so a record stored earlier is not replaced by
	// an empty one.
	if (AActor* Actor = PlayerActor.Get())
	{
		SetSection(LocalPlayerSectionName, FGX_SaveRecord::SaveActor(Actor, this));
	}
}

void UGX_LocalPlayerSaveLoadObject::OnLoad()
{
	AActor* Actor = PlayerActor.Get();
	const nlohmann::json* Record = FindSection(LocalPlayerSectionName);
	if (Actor == nullptr || Record == nullptr)
	{
		return;
	}
	FString Error;
	if (!FGX_SaveRecord::LoadActor(Actor, *Record, this, &Error))
	{
		UE_LOG(LogGXSave, Error, TEXT("UGX_LocalPlayerSaveLoadObject::OnLoad: %s: %s."), *GetName(), *Error);
	}
}
