/*
 * Turns the two class paths in the AI settings into loaded classes. Initialize starts one
 * streaming request per path, and each request ends in its own callback, which resolves the soft
 * pointer and stores the class the getters hand out. The two requests are independent, so the
 * callbacks may run in either order. Without a valid settings object an empty path goes to the
 * loader and the stored class is null.
 */
#include "KestruneGame/AISystem/KestruneAISubsystem.h"

#include "Engine/Assets/StreamableManager.h"
#include "KestruneGame/AISystem/KestruneAISystem.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneSkarnNavigation.h"
#include "KestruneGame/AISystem/NavigationSystem/PathFollower/KestrunePathFollower.h"
#include "KestruneGame/FunctionLibraries/KestrunePrimaryAssetFunctionLibrary.h"

namespace
{
	const UKestruneAISystem* GetAISettings()
	{
		const UKestruneAISystem* Settings = GetDefault<UKestruneAISystem>();
		return IsValid(Settings) ? Settings : nullptr;
	}
}

void UKestruneAISubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	LoadPathFollowerClass();
	LoadSkarnNavigation();
}

void UKestruneAISubsystem::LoadPathFollowerClass()
{
	const UKestruneAISystem* Settings = GetAISettings();
	// Only the path is carried over, as an untyped class; the required base class is tested when
	// the callback resolves the setting.
	const TSoftClassPtr<UObject> SoftClass(Settings ? Settings->DefaultPathFollower.ToSoftObjectPath() : FSoftObjectPath());
	// The reference points into the array, and a later add may move its elements, so it must not
	// be held past this function.
	TSharedPtr<FStreamableHandle>& Handle = StreamableHandles.AddDefaulted_GetRef();
	UKestrunePrimaryAssetFunctionLibrary::LoadSoftObjectPointerAsset(Handle, SoftClass,
		FStreamableDelegate::CreateUObject(this, &UKestruneAISubsystem::OnPathFollowerLoaded));
}

void UKestruneAISubsystem::LoadSkarnNavigation()
{
	const UKestruneAISystem* Settings = GetAISettings();
	const TSoftClassPtr<UObject> SoftClass(Settings ? Settings->SkarnNavigation.ToSoftObjectPath() : FSoftObjectPath());
	TSharedPtr<FStreamableHandle>& Handle = StreamableHandles.AddDefaulted_GetRef();
	UKestrunePrimaryAssetFunctionLibrary::LoadSoftObjectPointerAsset(Handle, SoftClass,
		FStreamableDelegate::CreateUObject(this, &UKestruneAISubsystem::OnSkarnNavigationLoaded));
}

void UKestruneAISubsystem::OnPathFollowerLoaded()
{
	// The soft pointer resolves to a class of the required type only; anything else stays null.
	const UKestruneAISystem* Settings = GetAISettings();
	PathFollowerClass = Settings ? Settings->DefaultPathFollower.Get() : nullptr;
}

void UKestruneAISubsystem::OnSkarnNavigationLoaded()
{
	const UKestruneAISystem* Settings = GetAISettings();
	SkarnNavigationClass = Settings ? Settings->SkarnNavigation.Get() : nullptr;
}
