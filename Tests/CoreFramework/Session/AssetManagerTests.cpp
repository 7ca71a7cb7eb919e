// The game's asset manager: start-up jobs (order, finishing by name or tag, the loading-screen
// answer), the two native preload jobs, and the set of assets kept in memory.
#include "Core/Config/ConfigCache.h"
#include "Core/Logging/LogCapture.h"
#include "Core/Misc/FileHelper.h"
#include "Core/Misc/AssertionMacros.h"
#include "CoreFramework/Session/FrameworkEngine.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/Development/GX_RevelDeveloperSettings.h"
#include "KestruneGame/Development/KestruneGameplayEffectsSettings.h"
#include "KestruneGame/Stats/GX_StatPrimaryDataAsset.h"
#include "KestruneGame/System/KestruneAssetManager.h"
#include "CoreFramework/CoreFrameworkTestSupport.h"
#include "Object/UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

using CoreFrameworkTest::FFrameworkEngine;
using CoreFrameworkTest::ProjectDir;

// Gameplay-effect classes for the preload job.
#define KESTRUNE_TEST_PRELOAD_EFFECT(Name)       \
	class Name : public UGameplayEffect          \
	{                                            \
		KCLASS(Name, UGameplayEffect)            \
	};
// The asset manager is tested here in two ways: as a bare object, for the job list, the
// loading-screen answer and the kept assets, and inside a running engine, for the preload jobs and
// loading by path. For the second way FGameAssetManagerEngine writes the shipped manager class
// into the configuration before the engine is made. The preload tests fill the settings' default
// objects, which the whole process shares, call StartInitialLoading, and empty the settings again
// before the first check of the results. What happened is then read from the manager and from
// captured log lines.
KESTRUNE_TEST_PRELOAD_EFFECT(UTestPreloadEffectA)
KESTRUNE_TEST_PRELOAD_EFFECT(UTestPreloadEffectB)
KESTRUNE_TEST_PRELOAD_EFFECT(UTestPreloadEffectC)
KESTRUNE_TEST_PRELOAD_EFFECT(UTestPreloadEffectD)
KESTRUNE_TEST_PRELOAD_EFFECT(UTestPreloadEffectE)
KESTRUNE_TEST_PRELOAD_EFFECT(UTestPreloadEffectF)
KESTRUNE_TEST_PRELOAD_EFFECT(UTestPreloadEffectG)
KESTRUNE_TEST_PRELOAD_EFFECT(UTestPreloadEffectH)
#undef KESTRUNE_TEST_PRELOAD_EFFECT

namespace
{
	// The delegate keeps a reference to Log and the bare Entry pointer, so both must outlive the
	// job; the callers pass a local array and string literals. Each run appends one entry, which
	// makes the array a record of the order of execution.
	FGX_StartupJobDelegate Record(TArray<FString>& Log, const TCHAR* Entry)
	{
		return FGX_StartupJobDelegate::CreateLambda([&Log, Entry]() { Log.Add(Entry); });
	}

	// The value of a key in a section of one of the project's shipped Config/ files (the tests'
	// scratch project does not copy them); empty when it is not there.
	FString ShippedSetting(const TCHAR* File, const TCHAR* Section, const TCHAR* Key)
	{
		FString Text;
		if (!FFileHelper::LoadFileToString(Text, *(FString(KESTRUNE_PROJECT_DIR) + TEXT("/Config/") + File)))
		{
			return FString();
		}
		TArray<FString> Lines;
		Text.ParseIntoArray(Lines, TEXT("\n"), true);
		FString CurrentSection;
		// The equals sign is part of the prefix, so a longer key that merely begins with Key does
		// not match.
		const FString Prefix = FString(Key) + TEXT("=");
		for (FString Line : Lines)
		{
			// Splitting at \n leaves a carriage return on each line of a file with Windows line
			// ends; trimming takes it off, without which the test for a closing bracket would
			// fail.
			Line = Line.TrimStartAndEnd();
			if (Line.StartsWith(TEXT("[")) && Line.EndsWith(TEXT("]")))
			{
				// Dropping the first and last character turns [/Script/Engine.Engine] into
				// /Script/Engine.Engine, the form that callers pass as Section.
				CurrentSection = Line.Mid(1, Line.Len() - 2);
			}
			else if (CurrentSection == Section && Line.StartsWith(Prefix))
			{
				// The first match inside the section wins, and later lines are not read.
				return Line.RightChop(Prefix.Len()).TrimStartAndEnd();
			}
		}
		return FString();
	}

	// An engine whose asset manager is the one the shipped configuration names.
	class FGameAssetManagerEngine
	{
	public:
		// The order matters: the old class name is saved, the shipped one is written, and only
		// then is the engine made, so that it starts with the shipped manager class.
		FGameAssetManagerEngine()
		{
			const FString Shipped = ShippedSetting(TEXT("DefaultEngine.ini"), TEXT("/Script/Engine.Engine"), TEXT("AssetManagerClassName"));
			EXPECT_FALSE(Shipped.IsEmpty()) << "Config/DefaultEngine.ini names no AssetManagerClassName";
			GConfig->GetString(TEXT("/Script/Engine.Engine"), TEXT("AssetManagerClassName"), Previous, GEngineIni);
			GConfig->SetString(TEXT("/Script/Engine.Engine"), TEXT("AssetManagerClassName"), *Shipped, GEngineIni);
			Engine = std::make_unique<FFrameworkEngine>();
		}
		// The engine goes while the configuration still names its manager class, and the old name
		// is put back afterwards. The test of the fallback manager relies on this, as it needs an
		// engine with a different manager class.
		~FGameAssetManagerEngine()
		{
			Engine.reset();
			GConfig->SetString(TEXT("/Script/Engine.Engine"), TEXT("AssetManagerClassName"), *Previous, GEngineIni);
		}

		FString Previous;
		// Held by pointer, because the engine has to be built after the configuration is changed
		// in the constructor's body and destroyed before it is restored in the destructor's.
		std::unique_ptr<FFrameworkEngine> Engine;
	};
}

TEST(KestruneAssetManager, JobsRunLastAddedFirstAndEmptyTheList)
{
	UKestruneAssetManager* Manager = NewObject<UKestruneAssetManager>();
	TArray<FString> Ran;
	Manager->AddStartUpJob(FName(TEXT("First")), Record(Ran, TEXT("First")));
	Manager->AddStartUpJob(FName(TEXT("Second")), Record(Ran, TEXT("Second")));
	// A job that finishes itself while it runs does not disturb the walk.
	Manager->AddStartUpJob(FName(TEXT("Self")), FGX_StartupJobDelegate::CreateLambda([&]() {
		// This job was added last and so runs first; its removal in the middle of the walk must
		// neither skip Second and First nor run one of them twice.
		Ran.Add(TEXT("Self"));
		Manager->FinishStartupJobWithName(FName(TEXT("Self")));
	}));
	// The preset text shows whether the call writes to Reason: it is replaced while jobs are
	// listed and left alone when the answer is false.
	FString Reason = TEXT("untouched");
	EXPECT_TRUE(Manager->ShouldShowLoadingScreen(Reason));
	EXPECT_EQ(Reason, FString(TEXT("KestruneAssetManager is still loading.")));

	Manager->RunStartupJobs();
	EXPECT_EQ(Ran, TArray<FString>({TEXT("Self"), TEXT("Second"), TEXT("First")}));
	EXPECT_TRUE(Manager->GetStartupJobs().IsEmpty());
	Reason = TEXT("untouched");
	EXPECT_FALSE(Manager->ShouldShowLoadingScreen(Reason));
	EXPECT_EQ(Reason, FString(TEXT("untouched")));
	Manager->MarkAsGarbage();
}

TEST(KestruneAssetManager, AJobAddedAfterTheRunHoldsTheLoadingScreenUntilFinishedAndFinishingRemovesTheLastOfItsName)
{
	UKestruneAssetManager* Manager = NewObject<UKestruneAssetManager>();
	// The run is done with an empty list on purpose, so that the jobs below are all added after
	// it.
	Manager->RunStartupJobs();
	TArray<FString> Ran;
	Manager->AddStartUpJob(FName(TEXT("Load")), Record(Ran, TEXT("older")));
	Manager->AddStartUpJob(FName(TEXT("Other")), Record(Ran, TEXT("other")));
	Manager->AddStartUpJob(FName(TEXT("Load")), Record(Ran, TEXT("newer")));
	FString Reason;
	EXPECT_TRUE(Manager->ShouldShowLoadingScreen(Reason));

	// Two jobs carry this name, and one call removes one of them, the last added: older, other,
	// newer becomes older, other.
	Manager->FinishStartupJobWithName(FName(TEXT("Load")));
	ASSERT_EQ(Manager->GetStartupJobs().Num(), 2);
	EXPECT_EQ(Manager->GetStartupJobs()[0].JobName, FName(TEXT("Load")));
	EXPECT_EQ(Manager->GetStartupJobs()[1].JobName, FName(TEXT("Other")));
	// The one added last went: running what is left shows which stayed.
	Manager->GetStartupJobs()[0].NativeJob.Execute();
	EXPECT_EQ(Ran, TArray<FString>({TEXT("older")}));

	Manager->FinishStartupJobWithName(FName(TEXT("NoSuchJob")));
	EXPECT_EQ(Manager->GetStartupJobs().Num(), 2);
	// With the newer entry gone, the same name now finds the older one, so a name added twice has
	// to be finished twice.
	Manager->FinishStartupJobWithName(FName(TEXT("Load")));
	Manager->FinishStartupJobWithName(FName(TEXT("Other")));
	EXPECT_FALSE(Manager->ShouldShowLoadingScreen(Reason));
	Manager->MarkAsGarbage();
}

TEST(KestruneAssetManager, TheEngineRunsTheRevelJobBeforeTheEffectsJobAndReportsUnconfiguredSettings)
{
	// The capture has to be declared before the engine, because the jobs run and log while the
	// engine starts.
	FScopedLogCapture Capture(false);
	FGameAssetManagerEngine Running;
	UKestruneAssetManager& Manager = UKestruneAssetManager::Get();
	EXPECT_EQ(&Manager, Cast<UKestruneAssetManager>(&UAssetManager::Get()));
	EXPECT_TRUE(Manager.GetStartupJobs().IsEmpty());
	int32 RevelAt = -1;
	int32 EffectsAt = -1;
	const TArray<FCapturedLogLine> Lines = Capture.GetLines();
	for (int32 Index = 0; Index < Lines.Num(); ++Index)
	{
		RevelAt = Lines[Index].Message.Contains(TEXT("Startup job PreloadRevelMemberActor")) ? Index : RevelAt;
		EffectsAt = Lines[Index].Message.Contains(TEXT("Startup job PreloadGameplayEffects")) ? Index : EffectsAt;
	}
	ASSERT_GE(RevelAt, 0);
	// RevelAt is known to be 0 or more here, so this also proves that the effects line was found:
	// its start value of -1 could not pass.
	EXPECT_GT(EffectsAt, RevelAt);
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Log, TEXT("Running Startup Jobs... (2)")), 1);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestruneAssetManager")), ELogVerbosity::Error,
		TEXT("Failed to load RevelActor in UKestruneAssetManager::PreloadRevelMemberActor.")), 1);
	// The count is one error for each of the nine effect settings, all of them empty in this
	// project.
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Error, TEXT("GE in developer settings is null.")), 9);
	EXPECT_EQ(Manager.GetRevelSubsystemActor(), nullptr);
}

TEST(KestruneAssetManager, ConfiguredClassesArePreloadedAndAnEmptyEffectIsSkipped)
{
	FGameAssetManagerEngine Running;
	UKestruneAssetManager& Manager = UKestruneAssetManager::Get();
	// These are the class default objects, which are shared by the whole process, so a value left
	// in them would reach later tests.
	UGX_RevelDeveloperSettings* Revel = GetMutableDefault<UGX_RevelDeveloperSettings>();
	UKestruneGameplayEffectsSettings* Effects = GetMutableDefault<UKestruneGameplayEffectsSettings>();
	// Both settings are empty in the test project; they are emptied again below.
	Revel->RevelActor = TSoftClassPtr<AActor>(FSoftObjectPath(TEXT("/Script/Engine.Actor")));
	UClass* const EffectClasses[] = {UTestPreloadEffectA::StaticClass(), UTestPreloadEffectB::StaticClass(), UTestPreloadEffectC::StaticClass(),
		UTestPreloadEffectD::StaticClass(), UTestPreloadEffectE::StaticClass(), UTestPreloadEffectF::StaticClass(),
		UTestPreloadEffectG::StaticClass(), UTestPreloadEffectH::StaticClass()};
	// The order is that of EffectClasses and also the order in which the manager requests the
	// effects. The index comparison further down depends on all three agreeing.
	TSoftClassPtr<UGameplayEffect>* const Configured[] = {&Effects->GEModifyStamina, &Effects->GEAttackInProgress, &Effects->GEDealHealthDamageAttack,
		&Effects->GEDealHealthDamageGeneric, &Effects->GEDealStaminaDamage, &Effects->GEDealPostureDamage,
		&Effects->GEDealKnockback, &Effects->GEClimbingFaster};
	for (int32 Index = 0; Index < 8; ++Index)
	{
		*Configured[Index] = TSoftClassPtr<UGameplayEffect>(FSoftObjectPath(EffectClasses[Index]->GetPathName()));
	}
	// The ninth setting stays empty, which accounts for the eight entries and the single null
	// error expected below.
	Effects->GECharacterTag = TSoftClassPtr<UGameplayEffect>();

	// Engine start has already run the jobs with empty settings and logged their errors; capturing
	// from here on keeps those out of the counts.
	FScopedLogCapture Capture(false);
	Manager.StartInitialLoading();
	// The settings are emptied before the results are checked, since a failed ASSERT returns at
	// once and would leave them filled.
	Revel->RevelActor = TSoftClassPtr<AActor>();
	for (TSoftClassPtr<UGameplayEffect>* Effect : {&Effects->GEModifyStamina, &Effects->GEAttackInProgress, &Effects->GEDealHealthDamageAttack,
			 &Effects->GEDealHealthDamageGeneric, &Effects->GEDealStaminaDamage, &Effects->GEDealPostureDamage,
			 &Effects->GEDealKnockback, &Effects->GEClimbingFaster, &Effects->GECharacterTag})
	{
		*Effect = TSoftClassPtr<UGameplayEffect>();
	}

	EXPECT_EQ(Manager.GetRevelSubsystemActor(), AActor::StaticClass());
	ASSERT_EQ(Manager.GetCommonGameplayEffects().GameplayEffects.Num(), 8);
	// In request order.
	for (int32 Index = 0; Index < 8; ++Index)
	{
		EXPECT_EQ(Manager.GetCommonGameplayEffects().GameplayEffects[Index].Get(), EffectClasses[Index]) << Index;
	}
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Error, TEXT("GE in developer settings is null.")), 1);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestruneAssetManager")), ELogVerbosity::Error, TEXT("")), 0);
	// Both jobs finished themselves from their completions.
	EXPECT_TRUE(Manager.GetStartupJobs().IsEmpty());
	// The waited loads keep what they loaded: the revel actor class and every effect class.
	EXPECT_TRUE(Manager.IsClassKeptLoaded(AActor::StaticClass()));
	for (UClass* Class : EffectClasses)
	{
		EXPECT_TRUE(Manager.IsClassKeptLoaded(Class)) << *Class->GetName();
	}
	// The total is eight effect classes and one actor class. The earlier run at engine start had
	// nothing to load and so adds nothing to it.
	EXPECT_EQ(Manager.NumLoadedAssets(), 9);
}

TEST(KestruneAssetManager, AFailedLoadInAStartupJobIsListedAndTheOtherJobsStillRun)
{
	FGameAssetManagerEngine Running;
	UKestruneAssetManager& Manager = UKestruneAssetManager::Get();
	UKestruneGameplayEffectsSettings* Effects = GetMutableDefault<UKestruneGameplayEffectsSettings>();
	UGX_RevelDeveloperSettings* Revel = GetMutableDefault<UGX_RevelDeveloperSettings>();
	// This class exists and loads; it is turned away only because it is not a gameplay effect.
	Effects->GEModifyStamina = TSoftClassPtr<UGameplayEffect>(FSoftObjectPath(TEXT("/Script/Engine.Pawn")));
	// No class stands behind this name, so here the load itself fails.
	Effects->GEAttackInProgress = TSoftClassPtr<UGameplayEffect>(FSoftObjectPath(TEXT("/Script/Engine.NoSuchEffect")));
	// A good class is configured after the two bad ones, to show that the list is worked through
	// past them.
	Effects->GEDealKnockback = TSoftClassPtr<UGameplayEffect>(FSoftObjectPath(UTestPreloadEffectA::StaticClass()->GetPathName()));
	Revel->RevelActor = TSoftClassPtr<AActor>(FSoftObjectPath(TEXT("/Script/Engine.Actor")));

	FScopedLogCapture Capture(false);
	Manager.StartInitialLoading();
	Effects->GEModifyStamina = TSoftClassPtr<UGameplayEffect>();
	Effects->GEAttackInProgress = TSoftClassPtr<UGameplayEffect>();
	Effects->GEDealKnockback = TSoftClassPtr<UGameplayEffect>();
	Revel->RevelActor = TSoftClassPtr<AActor>();

	const FName Category(TEXT("LogKestruneAssetManager"));
	EXPECT_EQ(Capture.Count(Category, ELogVerbosity::Error, TEXT("StartupJob contained failed loads! Full request:")), 1);
	// The whole request, then the failure.
	EXPECT_EQ(Capture.Count(Category, ELogVerbosity::Log, TEXT("/Script/Engine.Pawn")), 1);
	// The missing class is reported twice, once at Log level as part of the listed request and
	// once as an error of its own.
	EXPECT_EQ(Capture.Count(Category, ELogVerbosity::Log, TEXT("/Script/Engine.NoSuchEffect")), 1);
	EXPECT_EQ(Capture.Count(Category, ELogVerbosity::Error, TEXT("Failed to load: /Script/Engine.NoSuchEffect")), 1);
	// A class that is no gameplay effect counts as none (with an error), the failed one has its null entry,
	// the effect class is listed; the revel job (run first) was not disturbed.
	ASSERT_EQ(Manager.GetCommonGameplayEffects().GameplayEffects.Num(), 3);
	// The entries follow the order of the settings: the pawn class, the missing class, then the
	// effect. The six settings left empty add no entry (9 - 6 = 3), whereas the two that were set
	// but gave no effect each keep a null one.
	EXPECT_EQ(Manager.GetCommonGameplayEffects().GameplayEffects[0].Get(), nullptr);
	EXPECT_EQ(Manager.GetCommonGameplayEffects().GameplayEffects[1].Get(), nullptr);
	EXPECT_EQ(Manager.GetCommonGameplayEffects().GameplayEffects[2].Get(), UTestPreloadEffectA::StaticClass());
	const FString NotAnEffect = FString(TEXT("GE in developer settings is not a gameplay effect class: ")) + APawn::StaticClass()->GetPathName();
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Error, *NotAnEffect), 1);
	EXPECT_TRUE(Manager.IsClassKeptLoaded(UTestPreloadEffectA::StaticClass()));
	EXPECT_EQ(Manager.GetRevelSubsystemActor(), AActor::StaticClass());
	EXPECT_TRUE(Manager.GetStartupJobs().IsEmpty());
}

// The shipped configuration names the nine common effects, all content classes of the shipped content,
// and the start-up job loads every one of them.
TEST(KestruneAssetManager, TheShippedNineEffectsAreLoadedByTheStartupJob)
{
	namespace fs = std::filesystem;
	const fs::path Shipped(KESTRUNE_PROJECT_DIR);
	const fs::path Scratch(ProjectDir().ToStdString());
	// The engine reads its content from the scratch project, so the effects are copied there. The
	// parent folders are made first, because fs::copy creates only the last folder of the target
	// path.
	fs::create_directories(Scratch / "Content" / "GAS");
	fs::copy(Shipped / "Content" / "GAS" / "Effects", Scratch / "Content" / "GAS" / "Effects",
		fs::copy_options::recursive | fs::copy_options::overwrite_existing);
	// The effects' tags from the shipped tag list (the scratch project's tags come from code; the other
	// shipped tags are left out, since other tests build tag trees of their own).
	FString TagList;
	ASSERT_TRUE(FFileHelper::LoadFileToString(TagList, *(FString(KESTRUNE_PROJECT_DIR) + TEXT("/Config/DefaultGameplayTags.ini"))));
	TArray<FString> Lines;
	TagList.ParseIntoArrayLines(Lines);
	for (const FString& Line : Lines)
	{
		const int32 Start = Line.Find(TEXT("Tag=\""));
		if (Start != INDEX_NONE)
		{
			// 5 is the length of Tag=" with its opening quote. From Tag="Effect.Knockback" this
			// leaves Effect.Knockback", and the cut at the closing quote on the next line gives
			// Effect.Knockback.
			const FString Rest = Line.Mid(Start + 5);
			const FString Name = Rest.Left(Rest.Find(TEXT("\"")));
			if (Name.StartsWith(TEXT("Effect.")) || Name.StartsWith(TEXT("Status.")))
			{
				// The tags are registered before the engine is made, so they are known by the time
				// the effects that use them are loaded.
				UGameplayTagsManager::Get().AddNativeGameplayTag(FName(*Name));
			}
		}
	}
	FGameAssetManagerEngine Running;
	UKestruneAssetManager& Manager = UKestruneAssetManager::Get();
	UKestruneGameplayEffectsSettings* Effects = GetMutableDefault<UKestruneGameplayEffectsSettings>();
	// All and Keys run in parallel, so one index means the same setting in both. The loaded list
	// has this order too, on which the fixed indices 1 and 6 at the end of the test rely.
	TSoftClassPtr<UGameplayEffect>* const All[] = {&Effects->GEModifyStamina, &Effects->GEAttackInProgress, &Effects->GEDealHealthDamageAttack,
		&Effects->GEDealHealthDamageGeneric, &Effects->GEDealStaminaDamage, &Effects->GEDealPostureDamage, &Effects->GEDealKnockback,
		&Effects->GEClimbingFaster, &Effects->GECharacterTag};
	const TCHAR* const Keys[] = {TEXT("GEModifyStamina"), TEXT("GEAttackInProgress"), TEXT("GEDealHealthDamageAttack"),
		TEXT("GEDealHealthDamageGeneric"), TEXT("GEDealStaminaDamage"), TEXT("GEDealPostureDamage"), TEXT("GEDealKnockback"),
		TEXT("GEClimbingFaster"), TEXT("GECharacterTag")};
	// The values the shipped settings file gives.
	TArray<FString> Configured;
	for (int32 Index = 0; Index < 9; ++Index)
	{
		Configured.Add(ShippedSetting(TEXT("DefaultKestruneGameplayEffectsSettings.ini"), TEXT("/Script/KestruneGame.KestruneGameplayEffectsSettings"),
			Keys[Index]));
		EXPECT_FALSE(Configured.Last().IsEmpty()) << Keys[Index];
		*All[Index] = TSoftClassPtr<UGameplayEffect>(FSoftObjectPath(Configured.Last()));
	}

	FScopedLogCapture Capture(false);
	Manager.StartInitialLoading();
	for (TSoftClassPtr<UGameplayEffect>* Effect : All)
	{
		*Effect = TSoftClassPtr<UGameplayEffect>();
	}
	// The copies go as soon as the load is done and before the next ASSERT, so that a failing
	// check cannot leave them in the scratch project that other tests use.
	fs::remove_all(Scratch / "Content" / "GAS");

	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Error, TEXT("")), 0) << *Capture.ToString();
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestruneAssetManager")), ELogVerbosity::Error, TEXT("StartupJob")), 0) << *Capture.ToString();
	const TArray<TSubclassOf<UGameplayEffect>>& Loaded = Manager.GetCommonGameplayEffects().GameplayEffects;
	ASSERT_EQ(Loaded.Num(), 9);
	for (int32 Index = 0; Index < 9; ++Index)
	{
		ASSERT_NE(Loaded[Index].Get(), nullptr) << *Configured[Index];
		// Comparing paths shows that entry N came from setting N, which a count of nine alone
		// would not.
		EXPECT_EQ(Loaded[Index].Get()->GetPathName(), Configured[Index]);
		EXPECT_TRUE(Manager.IsClassKeptLoaded(Loaded[Index].Get())) << *Configured[Index];
	}
	// Index 1 is GEAttackInProgress and index 6 GEDealKnockback. Their default objects are
	// inspected to show that the classes carry the values of their content files and do not merely
	// exist.
	const UGameplayEffect* AttackInProgress = Loaded[1].Get()->GetDefaultObject<UGameplayEffect>();
	EXPECT_EQ(AttackInProgress->DurationPolicy, EGameplayEffectDurationType::Infinite);
	EXPECT_TRUE(AttackInProgress->GetGrantedTags().HasTagExact(FGameplayTag::RequestGameplayTag(FName(TEXT("Status.AttackInProgress")))));
	const UGameplayEffect* Knockback = Loaded[6].Get()->GetDefaultObject<UGameplayEffect>();
	EXPECT_EQ(Knockback->DurationPolicy, EGameplayEffectDurationType::HasDuration);
	// Asset tags describe the effect itself, while the status tag checked above is one that the
	// effect grants to its target.
	EXPECT_TRUE(Knockback->GetAssetTags().HasTagExact(FGameplayTag::RequestGameplayTag(FName(TEXT("Effect.Knockback")))));
}

TEST(KestruneAssetManager, OnlyTheFirstPlaySessionRunsTheJobs)
{
	UKestruneAssetManager* Manager = NewObject<UKestruneAssetManager>();
	TArray<FString> Ran;
	Manager->AddStartUpJob(FName(TEXT("Early")), Record(Ran, TEXT("Early")));
	Manager->PreBeginPIE(false);
	EXPECT_EQ(Ran, TArray<FString>({TEXT("Early")}));
	EXPECT_TRUE(Manager->GetStartupJobs().IsEmpty());

	// A job added after the run is never executed; it stays listed until it is finished.
	Manager->AddStartUpJob(FName(TEXT("Late")), Record(Ran, TEXT("Late")));
	// The argument is the same as in the first call, so only the earlier run can be the reason
	// that Late is not executed.
	Manager->PreBeginPIE(false);
	EXPECT_EQ(Ran, TArray<FString>({TEXT("Early")}));
	FString Reason;
	// A listed job holds the loading screen even though nothing will run it, so code that adds one
	// after the run must also finish it by name.
	EXPECT_TRUE(Manager->ShouldShowLoadingScreen(Reason));
	Manager->FinishStartupJobWithName(FName(TEXT("Late")));
	EXPECT_FALSE(Manager->ShouldShowLoadingScreen(Reason));
	Manager->MarkAsGarbage();
}

TEST(KestruneAssetManager, GetAssetLoadsByPathAndKeepsTheAssetOnlyWhenAsked)
{
	// The two assets differ only in their names, so the different outcome below comes from the
	// second argument of GetAsset.
	CoreFrameworkTest::WriteProjectFile(TEXT("Content/Kept/DA_KeptStat.json"),
		TEXT(R"({ "$Class": "/Script/KestruneGame.GX_StatPrimaryDataAsset" })"));
	CoreFrameworkTest::WriteProjectFile(TEXT("Content/Kept/DA_LooseStat.json"),
		TEXT(R"({ "$Class": "/Script/KestruneGame.GX_StatPrimaryDataAsset" })"));
	FGameAssetManagerEngine Running;
	UKestruneAssetManager& Manager = UKestruneAssetManager::Get();
	const TSoftObjectPtr<UGX_StatPrimaryDataAsset> KeptPath(FSoftObjectPath(TEXT("/Game/Kept/DA_KeptStat.DA_KeptStat")));
	const TSoftObjectPtr<UGX_StatPrimaryDataAsset> LoosePath(FSoftObjectPath(TEXT("/Game/Kept/DA_LooseStat.DA_LooseStat")));
	// Null at this point proves that the asset is not in memory yet, and that GetAsset really has
	// to load it.
	ASSERT_EQ(KeptPath.Get(), nullptr);
	UGX_StatPrimaryDataAsset* Kept = Manager.GetAsset(KeptPath, true);
	ASSERT_NE(Kept, nullptr);
	EXPECT_TRUE(Manager.IsAssetKeptLoaded(Kept));
	// Asked again, the loaded object is handed out.
	EXPECT_EQ(Manager.GetAsset(KeptPath, true), Kept);
	UGX_StatPrimaryDataAsset* Loose = Manager.GetAsset(LoosePath, false);
	ASSERT_NE(Loose, nullptr);
	EXPECT_FALSE(Manager.IsAssetKeptLoaded(Loose));

	// An empty pointer gives null quietly; one that does not load raises the ensure.
	FDebug::ResetEnsures();
	// The ensure counter is shared by the process; the reset just before makes the counts of 0 and
	// then 1 belong to the two calls tested here.
	EXPECT_EQ(Manager.GetAsset(TSoftObjectPtr<UGX_StatPrimaryDataAsset>(), true), nullptr);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
	FScopedLogCapture Capture(false);
	EXPECT_EQ(Manager.GetAsset(TSoftObjectPtr<UGX_StatPrimaryDataAsset>(FSoftObjectPath(TEXT("/Game/Kept/Missing.Missing"))), true), nullptr);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1);
	EXPECT_TRUE(Capture.Contains(TEXT("Failed to load asset [/Game/Kept/Missing.Missing]")));
}

TEST(KestruneAssetManager, AnotherEngineAssetManagerClassIsReportedAndGetsATransientManager)
{
	// The engine is made directly, without FGameAssetManagerEngine, so the configured manager is
	// not a UKestruneAssetManager.
	FFrameworkEngine Engine;
	ASSERT_EQ(Cast<UKestruneAssetManager>(&UAssetManager::Get()), nullptr);
	FDebug::ResetEnsures();
	UKestruneAssetManager* Fallback = UKestruneAssetManager::GetPtr();
	ASSERT_NE(Fallback, nullptr);
	EXPECT_TRUE(Fallback->HasAnyFlags(RF_Transient));
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1);
	// The fallback is made once and kept: a second call returns the same object instead of
	// creating another.
	EXPECT_EQ(UKestruneAssetManager::GetPtr(), Fallback);
}

TEST(KestruneAssetManager, KeptAssetsAreAddedSafelyFromManyThreadsAndInvalidOnesAreReported)
{
	UKestruneAssetManager* Manager = NewObject<UKestruneAssetManager>();
	EXPECT_FALSE(Manager->LoadSoftObjectPointer(TSoftClassPtr<UObject>()));
	constexpr int32 NumThreads = 4;
	constexpr int32 PerThread = 200;
	// Each thread gets a list of its own, and all objects are created here beforehand, so the
	// threads do nothing at the same time but add assets.
	std::vector<std::vector<UObject*>> Objects(NumThreads);
	for (auto& List : Objects)
	{
		for (int32 Index = 0; Index < PerThread; ++Index)
		{
			List.push_back(NewObject<UKestruneAssetManager>(Manager));
		}
	}
	std::vector<std::thread> Threads;
	for (int32 Thread = 0; Thread < NumThreads; ++Thread)
	{
		// Thread is copied because the loop changes it while the threads run. The rest is held by
		// reference, which stays valid since all threads are joined before the test goes on.
		Threads.emplace_back([&, Thread]() {
			for (UObject* Object : Objects[size_t(Thread)])
			{
				Manager->AddLoadedAsset(Object, TEXT("test"));
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	// 4 * 200 = 800 distinct objects were added, so an entry lost between threads would make the
	// total smaller.
	EXPECT_EQ(Manager->NumLoadedAssets(), NumThreads * PerThread);
	EXPECT_TRUE(Manager->IsAssetKeptLoaded(Objects[2][7]));

	FScopedLogCapture Capture(false);
	Manager->AddLoadedAsset(nullptr, TEXT("/Game/Missing.Missing"));
	UObject* Gone = Objects[0][0];
	// A pointer to an object marked as garbage is not null but must be refused like one. This
	// object was already added by the first thread, so it is the error line below, more than the
	// unchanged total, that shows the refusal.
	Gone->MarkAsGarbage();
	Manager->AddLoadedAsset(Gone, TEXT("/Game/Gone.Gone"));
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestruneAssetManager")), ELogVerbosity::Error, TEXT("Failed to load asset: /Game/Missing.Missing")), 1);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestruneAssetManager")), ELogVerbosity::Error, TEXT("Failed to load asset: /Game/Gone.Gone")), 1);
	EXPECT_EQ(Manager->NumLoadedAssets(), NumThreads * PerThread);
	Manager->MarkAsGarbage();
}
