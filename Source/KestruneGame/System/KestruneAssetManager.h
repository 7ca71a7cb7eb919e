// UKestruneAssetManager: the game's asset manager (AssetManagerClassName in DefaultEngine.ini).
//
// On top of the engine's asset manager it runs a list of named start-up jobs once when the game
// starts (the last added first), each of which requests its loads and waits for them so that its
// assets are in memory before the next job runs; it asks for the loading screen while any job is
// listed; and it keeps a thread-safe set of assets that stay in memory for the rest of the run.
//
// Game thread only, except AddLoadedAsset (any thread).
#pragma once

#include "GameplayAbilities/GameplayEffect.h"

#include "Core/Containers/Array.h"
#include "Core/Containers/Set.h"
#include "Core/Delegates/Delegate.h"
#include "Core/HAL/CriticalSection.h"
#include "Core/String/Name.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/Assets/AssetManager.h"
#include "Engine/Assets/PrimaryAssetId.h"
#include "GameplayAbilities/GameplayEffect.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/SoftObjectPtr.h"
#include "CommonLoadingScreen/LoadingProcessInterface.h"

class FStreamableHandle;

DECLARE_DYNAMIC_DELEGATE(FK2_LoadJob);
DECLARE_DELEGATE(FGX_StartupJobDelegate);

// The preloaded gameplay-effect classes and the handle of their load.
struct FCommonGameplayEffects
{
	KSTRUCT(FCommonGameplayEffects)

	// One entry per requested class, in request order; null where a load failed or the class is no
	// gameplay effect.
	TArray<TSubclassOf<UGameplayEffect>> GameplayEffects;
	TSharedPtr<FStreamableHandle> Handle;
};

struct FGX_StartupJob
{
	KSTRUCT(FGX_StartupJob)

	FGX_StartupJobDelegate NativeJob;
	FK2_LoadJob ScriptJob;
	FName JobName;
};

class UKestruneAssetManager : public UAssetManager, public ILoadingProcessInterface
{
	KCLASS(UKestruneAssetManager, UAssetManager, KCLASS_CONFIG(Game))

public:
	UKestruneAssetManager() = default;

	// The engine's asset manager. An engine configured with another class raises an ensure and
	// gets a transient instance.
	static UKestruneAssetManager& Get();
	static UKestruneAssetManager* GetPtr();

	// Start-up jobs.
	void AddStartUpJob(FName JobName, FGX_StartupJobDelegate Job);
	void K2_AddStartUpJobWithName(FName JobName, FK2_LoadJob DoJob);
	void K2_AddStartUpJobWithTag(FGameplayTag Tag, FK2_LoadJob DoJob);
	// Removes the last added job of that name; nothing when none matches.
	void FinishStartupJobWithName(FName JobName);
	void FinishStartupJobWithTag(FGameplayTag Tag);
	// Runs every listed job, the last added first, then empties the list.
	void RunStartupJobs();
	// Script subclasses add their jobs here.
	virtual void K2_StartInitialLoading() {}

	const TArray<FGX_StartupJob>& GetStartupJobs() const { return StartupJobs; }

	// Loading.
	// Loads every primary asset of the type; inside a running start-up job it also waits for them
	// and keeps them. OptionalFinishedCallback runs when the load completes (functions cannot be
	// bound by name alone here, so the caller passes the bound callback).
	void LoadAndWaitPrimaryAssetTypes(FPrimaryAssetType PrimaryAssetType, const TArray<FName>& LoadBundles,
		FStreamableDelegate OptionalFinishedCallback = FStreamableDelegate());
	bool LoadSoftObjectPointer(const TSoftClassPtr<UObject>& InObject);

	template <class T>
	T* GetAsset(const TSoftObjectPtr<T>& AssetPointer, bool bKeepInMemory = true);

	void StartInitialLoading() override;
	// The editor's play-session start: runs the listed jobs when none have run yet, so that only the
	// first play session runs them (jobs added after the run stay listed until they are finished).
	void PreBeginPIE(bool bStartSimulate);

	bool ShouldShowLoadingScreen(FString& OutReason) const override;

	const FCommonGameplayEffects& GetCommonGameplayEffects() const { return CommonGameplayEffects; }
	UClass* GetRevelSubsystemActor() const { return RevelSubsystemActor; }
	bool IsAssetKeptLoaded(const UObject* Asset) const;
	bool IsClassKeptLoaded(const UClass* Class) const;
	// Objects and classes kept.
	int32 NumLoadedAssets() const;

	// Thread safe way of adding a loaded asset to keep in memory. ContextString is used when failing to load.
	void AddLoadedAsset(const UObject* Asset, const FString& ContextString);
	// Classes are not objects here; a loaded class is kept beside the objects.
	void AddLoadedClass(const UClass* Class, const FString& ContextString);

	static UObject* SynchronousLoadAsset(const FSoftObjectPath& AssetPath);
	static bool ShouldLogAssetLoads();

	// How long a start-up job waits for its loads before it gives up on them.
	static constexpr float StartupJobWaitTimeoutSeconds = 60.f;

protected:
	virtual void PreloadGameplayEffects();
	virtual void GameplayEffectsLoaded();
	virtual void PreloadRevelMemberActor();
	virtual void RevelMemberActorLoaded();

private:
	void WaitStartupJobs(const TSharedPtr<FStreamableHandle>& Handle);

	TSet<const UObject*> LoadedAssets;
	TSet<const UClass*> LoadedClassAssets;
	mutable FCriticalSection LoadedAssetsLock;
	FCommonGameplayEffects CommonGameplayEffects;
	UClass* RevelSubsystemActor = nullptr;
	TSharedPtr<FStreamableHandle> RevelLoadHandle;
	TArray<FGX_StartupJob> StartupJobs;
	bool bRunningStartupJobs = false;
	bool bStartupJobsHaveRun = false;
};

template <class T>
T* UKestruneAssetManager::GetAsset(const TSoftObjectPtr<T>& AssetPointer, bool bKeepInMemory)
{
	const FSoftObjectPath& AssetPath = AssetPointer.ToSoftObjectPath();
	if (AssetPath.IsNull())
	{
		return nullptr;
	}
	T* LoadedAsset = AssetPointer.Get();
	if (!LoadedAsset)
	{
		LoadedAsset = Cast<T>(SynchronousLoadAsset(AssetPath));
	}
	if (!ensureMsgf(LoadedAsset, TEXT("Failed to load asset [%s]"), *AssetPath.ToString()))
	{
		return nullptr;
	}
	if (bKeepInMemory)
	{
		AddLoadedAsset(LoadedAsset, AssetPath.ToString());
	}
	return LoadedAsset;
}
