/*
 * Drives the game's start-up loading and keeps what it loads. StartInitialLoading lists the jobs
 * and RunStartupJobs runs them; a preload job requests its classes, stores the handle and blocks
 * in WaitStartupJobs. The load's completion callback reads the classes through that stored handle
 * and takes the job off the list, while WaitStartupJobs records the results in the locked sets of
 * kept assets. Outside a run WaitStartupJobs returns at once, so the same loading methods then do
 * not block.
 */
#include "KestruneGame/System/KestruneAssetManager.h"

#include "Core/HAL/PlatformTime.h"
#include "Core/Logging/Log.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Misc/CommandLine.h"
#include "Core/Misc/ScopedSlowTask.h"
#include "Core/String/Text.h"
#include "Core/Templates/UniquePtr.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineGlobals.h"
#include "KestruneGame/Development/GX_RevelDeveloperSettings.h"
#include "KestruneGame/Development/KestruneGameplayEffectsSettings.h"
#include "KestruneGame/FunctionLibraries/KestrunePrimaryAssetFunctionLibrary.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "KestruneGame/System/KestruneSharedConstants.h"

namespace
{
	// Logs the time a synchronous load took.
	class FScopedLoadTimer
	{
	public:
		explicit FScopedLoadTimer(FString InText) : Text(MoveTemp(InText)), Start(FPlatformTime::Seconds()) {}
		~FScopedLoadTimer()
		{
			// The clock counts in seconds, so an elapsed 0.25 is printed as 250.000 ms.
			UE_LOG(LogKestruneAssetManager, Log, TEXT("%s took %.3f ms"), *Text, (FPlatformTime::Seconds() - Start) * 1000.0);
		}

	private:
		FString Text;
		double Start;
	};

	// Names a load result for the log: the object if there is one, else the class, else "None".
	FString DescribeLoaded(UObject* Object, UClass* Class)
	{
		if (Object)
		{
			return Object->GetName();
		}
		return Class ? Class->GetName() : FString(TEXT("None"));
	}
}

UKestruneAssetManager& UKestruneAssetManager::Get()
{
	UAssetManager* Engine = UAssetManager::GetIfInitialized();
	if (UKestruneAssetManager* Manager = Cast<UKestruneAssetManager>(Engine))
	{
		return *Manager;
	}
	ensureMsgf(false, TEXT("Invalid AssetManagerClassName in DefaultEngine.ini. It must be set to KestruneAssetManager!"));
	// Kept for the rest of the run, like the engine's own manager.
	static UKestruneAssetManager* const Fallback = [] {
		// Rooting keeps the garbage collector from destroying the object, which only a plain
		// static pointer refers to. The static initializer runs once, so later calls get the same
		// instance with its job list.
		UKestruneAssetManager* Manager = NewObject<UKestruneAssetManager>();
		Manager->SetFlags(RF_Transient);
		Manager->AddToRoot();
		return Manager;
	}();
	return *Fallback;
}

UKestruneAssetManager* UKestruneAssetManager::GetPtr()
{
	return &Get();
}

void UKestruneAssetManager::AddStartUpJob(FName JobName, FGX_StartupJobDelegate Job)
{
	// The reference points into the array and is valid only until the array next grows or shrinks,
	// so it is filled at once. Names are not checked for duplicates.
	FGX_StartupJob& NewJob = StartupJobs.AddDefaulted_GetRef();
	NewJob.NativeJob = MoveTemp(Job);
	NewJob.JobName = JobName;
}

void UKestruneAssetManager::K2_AddStartUpJobWithName(FName JobName, FK2_LoadJob DoJob)
{
	FGX_StartupJob& NewJob = StartupJobs.AddDefaulted_GetRef();
	NewJob.ScriptJob = MoveTemp(DoJob);
	NewJob.JobName = JobName;
}

void UKestruneAssetManager::K2_AddStartUpJobWithTag(FGameplayTag Tag, FK2_LoadJob DoJob)
{
	// The tag's name becomes the job name, so a job added by tag can also be finished by name.
	K2_AddStartUpJobWithName(Tag.GetTagName(), MoveTemp(DoJob));
}

void UKestruneAssetManager::FinishStartupJobWithName(FName JobName)
{
	// Searching from the end removes only the newest match: in the list A, B, A, finishing A
	// removes index 2 and leaves A, B. The entries below the removed one keep their indices, which
	// the loop in RunStartupJobs relies on.
	for (int32 Index = StartupJobs.Num() - 1; Index >= 0; --Index)
	{
		if (StartupJobs[Index].JobName == JobName)
		{
			StartupJobs.RemoveAt(Index);
			return;
		}
	}
}

void UKestruneAssetManager::FinishStartupJobWithTag(FGameplayTag Tag)
{
	FinishStartupJobWithName(Tag.GetTagName());
}

void UKestruneAssetManager::RunStartupJobs()
{
	// WaitStartupJobs blocks only while this is set, so it must be set before the first job runs.
	bRunningStartupJobs = true;
	const int32 AmountOfWork = StartupJobs.Num();
	int32 UnitsDone = 0;
	UE_LOG(LogKestruneAssetManager, Log, TEXT("Running Startup Jobs... (%d)"), AmountOfWork);
	{
		FScopedSlowTask SlowTask(static_cast<float>(AmountOfWork),
			NSLOCTEXT("KestruneAssetManager", "KestruneAssetManager", "Running Startup Jobs..."), true, *GWarn);
		SlowTask.MakeDialog(false, true);
		// Downwards, re-reading the length: a job may finish (remove) itself while it runs.
		for (int32 Index = StartupJobs.Num() - 1; Index >= 0; --Index)
		{
			// A job may remove more than itself. If job 2 of a list of three removes two entries,
			// one is left: index 1 is now past the end and is skipped, and index 0 still runs.
			if (Index >= StartupJobs.Num())
			{
				continue;
			}
			// Both delegates are copied because the job may remove its own entry while it
			// executes, which would destroy the delegate being run.
			const FGX_StartupJobDelegate NativeJob = StartupJobs[Index].NativeJob;
			const FK2_LoadJob ScriptJob = StartupJobs[Index].ScriptJob;
			UE_LOG(LogKestruneAssetManager, Log, TEXT("Startup job %s"), *StartupJobs[Index].JobName.ToString());
			// A job has either a native or a script delegate, depending on how it was added. A job
			// with neither bound still counts as a unit done.
			if (NativeJob.IsBound())
			{
				NativeJob.Execute();
			}
			else
			{
				ScriptJob.ExecuteIfBound();
			}
			SlowTask.EnterProgressFrame(1.f, FText());
			++UnitsDone;
		}
		bRunningStartupJobs = false;
		bStartupJobsHaveRun = true;
		// Jobs that never finished themselves, for example after a failed or timed-out load, are
		// dropped here. Otherwise ShouldShowLoadingScreen would go on asking for the loading
		// screen.
		StartupJobs.Empty();
	}
	UE_LOG(LogKestruneAssetManager, Log, TEXT("Startup jobs done: %d of %d units of work."), UnitsDone, AmountOfWork);
}

void UKestruneAssetManager::StartInitialLoading()
{
	// The engine's part comes first, then the script jobs are listed, then the two native ones. As
	// the list runs from its end, the revel actor is loaded first, the gameplay effects second and
	// the script jobs last.
	Super::StartInitialLoading();
	K2_StartInitialLoading();
	// The ability system's global data belongs to the ability layer, which this program does not
	// have yet; the effect classes below are preloaded all the same.
	AddStartUpJob(KestruneSharedConstants::NAME_PreloadGameplayEffects,
		FGX_StartupJobDelegate::CreateUObject(this, &UKestruneAssetManager::PreloadGameplayEffects));
	AddStartUpJob(KestruneSharedConstants::NAME_PreloadRevelMemberActor,
		FGX_StartupJobDelegate::CreateUObject(this, &UKestruneAssetManager::PreloadRevelMemberActor));
	// No editor here: the jobs run at once, before any world loads.
	RunStartupJobs();
}

void UKestruneAssetManager::PreBeginPIE(bool /*bStartSimulate*/)
{
	if (!bStartupJobsHaveRun)
	{
		RunStartupJobs();
	}
}

bool UKestruneAssetManager::ShouldShowLoadingScreen(FString& OutReason) const
{
	if (!StartupJobs.IsEmpty())
	{
		OutReason = TEXT("KestruneAssetManager is still loading.");
		return true;
	}
	return false;
}

bool UKestruneAssetManager::IsAssetKeptLoaded(const UObject* Asset) const
{
	// The lock is mutable so that const queries can take it too; AddLoadedAsset may be changing
	// the set on another thread.
	FScopeLock Lock(&LoadedAssetsLock);
	return LoadedAssets.Contains(Asset);
}

bool UKestruneAssetManager::IsClassKeptLoaded(const UClass* Class) const
{
	FScopeLock Lock(&LoadedAssetsLock);
	return LoadedClassAssets.Contains(Class);
}

int32 UKestruneAssetManager::NumLoadedAssets() const
{
	FScopeLock Lock(&LoadedAssetsLock);
	return LoadedAssets.Num() + LoadedClassAssets.Num();
}

void UKestruneAssetManager::AddLoadedAsset(const UObject* Asset, const FString& ContextString)
{
	// IsValid also turns away an object that is already marked for destruction, which is then
	// logged as a failed load. The lock is held only around the set, not while logging.
	if (Asset && IsValid(Asset))
	{
		FScopeLock Lock(&LoadedAssetsLock);
		LoadedAssets.Add(Asset);
		return;
	}
	UE_LOG(LogKestruneAssetManager, Error, TEXT("Failed to load asset: %s"), *ContextString);
}

void UKestruneAssetManager::AddLoadedClass(const UClass* Class, const FString& ContextString)
{
	if (Class)
	{
		FScopeLock Lock(&LoadedAssetsLock);
		LoadedClassAssets.Add(Class);
		return;
	}
	UE_LOG(LogKestruneAssetManager, Error, TEXT("Failed to load asset: %s"), *ContextString);
}

UObject* UKestruneAssetManager::SynchronousLoadAsset(const FSoftObjectPath& AssetPath)
{
	if (AssetPath.IsNull())
	{
		return nullptr;
	}
	// The pointer is declared outside the if so that the timer lives until the function returns
	// and its destructor measures the whole load. Without logging it stays empty and no text is
	// built.
	TUniquePtr<FScopedLoadTimer> Timer;
	if (ShouldLogAssetLoads())
	{
		Timer = MakeUnique<FScopedLoadTimer>(FString::Printf(TEXT("Synchronously loaded asset [%s]"), *AssetPath.ToString()));
	}
	// Before the asset manager exists there is no streamable manager to ask, so the path loads
	// itself.
	if (UAssetManager::IsInitialized())
	{
		return UAssetManager::GetStreamableManager().LoadSynchronous(AssetPath, false);
	}
	return AssetPath.TryLoad();
}

bool UKestruneAssetManager::ShouldLogAssetLoads()
{
	// The command line is searched once, on the first call; later calls reuse the answer.
	static const bool bLogAssetLoads = FParse::Param(*FCommandLine::Get(), TEXT("LogAssetLoads"));
	return bLogAssetLoads;
}

void UKestruneAssetManager::LoadAndWaitPrimaryAssetTypes(FPrimaryAssetType PrimaryAssetType, const TArray<FName>& LoadBundles,
	FStreamableDelegate OptionalFinishedCallback)
{
	const TSharedPtr<FStreamableHandle> Handle =
		LoadPrimaryAssetsWithType(PrimaryAssetType, LoadBundles, MoveTemp(OptionalFinishedCallback), 0);
	WaitStartupJobs(Handle);
}

bool UKestruneAssetManager::LoadSoftObjectPointer(const TSoftClassPtr<UObject>& InObject)
{
	if (InObject.IsNull())
	{
		return false;
	}
	TSharedPtr<FStreamableHandle> Handle;
	return UKestrunePrimaryAssetFunctionLibrary::LoadSoftObjectPointerAsset(Handle, InObject, FStreamableDelegate());
}

void UKestruneAssetManager::PreloadGameplayEffects()
{
	const UKestruneGameplayEffectsSettings* Settings = GetDefault<UKestruneGameplayEffectsSettings>();
	if (!ensureMsgf(Settings != nullptr, TEXT("Gameplay Effects Settings invalid")))
	{
		return;
	}
	const TSoftClassPtr<UGameplayEffect>* const Effects[] = {&Settings->GEModifyStamina, &Settings->GEAttackInProgress,
		&Settings->GEDealHealthDamageAttack, &Settings->GEDealHealthDamageGeneric, &Settings->GEDealStaminaDamage,
		&Settings->GEDealPostureDamage, &Settings->GEDealKnockback, &Settings->GEClimbingFaster, &Settings->GECharacterTag};
	// Null settings are skipped, so positions in GameplayEffects follow this list and not the
	// settings: if GEAttackInProgress is null, GEDealHealthDamageAttack moves from index 2 to
	// index 1.
	TArray<FSoftObjectPath> Paths;
	for (const TSoftClassPtr<UGameplayEffect>* Effect : Effects)
	{
		if (Effect->IsNull())
		{
			UE_LOG(LogKestrune, Error, TEXT("GE in developer settings is null."));
			continue;
		}
		Paths.Add(Effect->ToSoftObjectPath());
	}
	// The handle is stored before the wait because GameplayEffectsLoaded reads the classes through
	// it, and without it returns with the job still listed.
	CommonGameplayEffects.Handle = UAssetManager::GetStreamableManager().RequestAsyncLoad(Paths,
		FStreamableDelegate::CreateUObject(this, &UKestruneAssetManager::GameplayEffectsLoaded), 0, true, false,
		TEXT("GameplayEffectLoadDelegate"));
	WaitStartupJobs(CommonGameplayEffects.Handle);
}

void UKestruneAssetManager::GameplayEffectsLoaded()
{
	if (!CommonGameplayEffects.Handle)
	{
		return;
	}
	TArray<UClass*> Classes;
	CommonGameplayEffects.Handle->GetLoadedClasses(Classes);
	for (UClass* Class : Classes)
	{
		const bool bIsEffect = Class && Class->IsChildOf(UGameplayEffect::StaticClass());
		if (Class && !bIsEffect)
		{
			UE_LOG(LogKestrune, Error, TEXT("GE in developer settings is not a gameplay effect class: %s"), *Class->GetPathName());
		}
		// A null is added for a missing or unsuitable class, so that the entries after it keep
		// their index.
		CommonGameplayEffects.GameplayEffects.Add(bIsEffect ? Class : nullptr);
	}
	FinishStartupJobWithName(KestruneSharedConstants::NAME_PreloadGameplayEffects);
}

void UKestruneAssetManager::PreloadRevelMemberActor()
{
	const UGX_RevelDeveloperSettings* Settings = GetDefault<UGX_RevelDeveloperSettings>();
	if (!Settings || Settings->RevelActor.IsNull())
	{
		UE_LOG(LogKestruneAssetManager, Error, TEXT("Failed to load RevelActor in %s."), TEXT("UKestruneAssetManager::PreloadRevelMemberActor"));
		// The job is not finished on this path; RunStartupJobs clears it from the list at the end.
		return;
	}
	RevelLoadHandle = UAssetManager::GetStreamableManager().RequestAsyncLoad(Settings->RevelActor.ToSoftObjectPath(),
		FStreamableDelegate::CreateUObject(this, &UKestruneAssetManager::RevelMemberActorLoaded), 0, true, false,
		TEXT("RevelSubsystemActorLoadDelegate"));
	WaitStartupJobs(RevelLoadHandle);
}

void UKestruneAssetManager::RevelMemberActorLoaded()
{
	check(RevelLoadHandle.IsValid());
	TArray<UClass*> Classes;
	RevelLoadHandle->GetLoadedClasses(Classes);
	// Only one path was requested, so the first entry is the whole result.
	RevelSubsystemActor = Classes.IsEmpty() ? nullptr : Classes[0];
	FinishStartupJobWithName(KestruneSharedConstants::NAME_PreloadRevelMemberActor);
}

void UKestruneAssetManager::WaitStartupJobs(const TSharedPtr<FStreamableHandle>& Handle)
{
	if (!bRunningStartupJobs || !Handle)
	{
		return;
	}
	// Bounded: a load that never completes must not hold the game's start-up forever.
	const EAsyncPackageState::Type State = Handle->WaitUntilComplete(StartupJobWaitTimeoutSeconds, true);
	// After a timeout nothing from this load is added to the kept sets, and the next job goes
	// ahead.
	if (State != EAsyncPackageState::Complete || !Handle->HasLoadCompleted())
	{
		UE_LOG(LogKestruneAssetManager, Error, TEXT("StartupJob %s did not complete within %.0f s; going on without it."),
			*Handle->GetDebugName(), StartupJobWaitTimeoutSeconds);
		return;
	}

	TArray<UObject*> LoadedObjects;
	TArray<UClass*> LoadedClasses;
	TArray<FSoftObjectPath> Requested;
	// The three lists are read in parallel: index i must mean the same request in each of them.
	Handle->GetLoadedAssets(LoadedObjects);
	Handle->GetLoadedClasses(LoadedClasses);
	Handle->GetRequestedAssets(Requested, true);

	// With different lengths the indices no longer pair up, so nothing is kept and both lists are
	// logged instead.
	if (LoadedObjects.Num() != Requested.Num() || LoadedClasses.Num() != Requested.Num())
	{
		UE_LOG(LogKestruneAssetManager, Error, TEXT("Requested assets did not match loaded assets returned!"));
		for (const FSoftObjectPath& Path : Requested)
		{
			UE_LOG(LogKestruneAssetManager, Log, TEXT("Requested: %s"), *Path.ToString());
		}
		for (int32 Index = 0; Index < LoadedObjects.Num(); ++Index)
		{
			UE_LOG(LogKestruneAssetManager, Log, TEXT("Loaded: %s"),
				*DescribeLoaded(LoadedObjects[Index], LoadedClasses.IsValidIndex(Index) ? LoadedClasses[Index] : nullptr));
		}
		return;
	}

	TArray<int32> FailedIndices;
	for (int32 Index = 0; Index < Requested.Num(); ++Index)
	{
		// Each request yields an object, a class or neither. If nine classes are requested and
		// index 4 fails, eight go to AddLoadedClass and FailedIndices holds just 4.
		if (LoadedObjects[Index])
		{
			AddLoadedAsset(LoadedObjects[Index], Requested[Index].ToString());
		}
		else if (LoadedClasses[Index])
		{
			AddLoadedClass(LoadedClasses[Index], Requested[Index].ToString());
		}
		else
		{
			FailedIndices.Add(Index);
		}
	}
	if (!FailedIndices.IsEmpty())
	{
		UE_LOG(LogKestruneAssetManager, Error, TEXT("StartupJob contained failed loads! Full request:"));
		for (const FSoftObjectPath& Path : Requested)
		{
			UE_LOG(LogKestruneAssetManager, Log, TEXT("%s"), *Path.ToString());
		}
		for (int32 Index : FailedIndices)
		{
			UE_LOG(LogKestruneAssetManager, Error, TEXT("Failed to load: %s"), *Requested[Index].ToString());
		}
	}
}
