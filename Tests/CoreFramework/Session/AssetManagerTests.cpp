// The game's asset manager: start-up jobs (order, finishing by name or tag, the loading-screen
// answer), the two native preload jobs, and the set of assets kept in memory.
#include "Core/Config/ConfigCache.h"
#include "Core/Logging/LogCapture.h"
#include "Core/Misc/AssertionMacros.h"
#include "CoreFramework/Session/FrameworkEngine.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "KestruneGame/Development/GX_RevelDeveloperSettings.h"
#include "KestruneGame/Development/KestruneGameplayEffectsSettings.h"
#include "KestruneGame/System/KestruneAssetManager.h"
#include "Object/UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using CoreFrameworkTest::FFrameworkEngine;

namespace
{
	FGX_StartupJobDelegate Record(TArray<FString>& Log, const TCHAR* Entry)
	{
		return FGX_StartupJobDelegate::CreateLambda([&Log, Entry]() { Log.Add(Entry); });
	}

	// An engine whose asset manager is the game's, as the shipped configuration names it.
	class FGameAssetManagerEngine
	{
	public:
		FGameAssetManagerEngine()
		{
			GConfig->GetString(TEXT("/Script/Engine.Engine"), TEXT("AssetManagerClassName"), Previous, GEngineIni);
			GConfig->SetString(TEXT("/Script/Engine.Engine"), TEXT("AssetManagerClassName"), TEXT("KestruneAssetManager"), GEngineIni);
			Engine = std::make_unique<FFrameworkEngine>();
		}
		~FGameAssetManagerEngine()
		{
			Engine.reset();
			GConfig->SetString(TEXT("/Script/Engine.Engine"), TEXT("AssetManagerClassName"), *Previous, GEngineIni);
		}

		FString Previous;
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
		Ran.Add(TEXT("Self"));
		Manager->FinishStartupJobWithName(FName(TEXT("Self")));
	}));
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
	Manager->RunStartupJobs();
	TArray<FString> Ran;
	Manager->AddStartUpJob(FName(TEXT("Load")), Record(Ran, TEXT("older")));
	Manager->AddStartUpJob(FName(TEXT("Other")), Record(Ran, TEXT("other")));
	Manager->AddStartUpJob(FName(TEXT("Load")), Record(Ran, TEXT("newer")));
	FString Reason;
	EXPECT_TRUE(Manager->ShouldShowLoadingScreen(Reason));

	Manager->FinishStartupJobWithName(FName(TEXT("Load")));
	ASSERT_EQ(Manager->GetStartupJobs().Num(), 2);
	EXPECT_EQ(Manager->GetStartupJobs()[0].JobName, FName(TEXT("Load")));
	EXPECT_EQ(Manager->GetStartupJobs()[1].JobName, FName(TEXT("Other")));
	// The one added last went: running what is left shows which stayed.
	Manager->GetStartupJobs()[0].NativeJob.Execute();
	EXPECT_EQ(Ran, TArray<FString>({TEXT("older")}));

	Manager->FinishStartupJobWithName(FName(TEXT("NoSuchJob")));
	EXPECT_EQ(Manager->GetStartupJobs().Num(), 2);
	Manager->FinishStartupJobWithName(FName(TEXT("Load")));
	Manager->FinishStartupJobWithName(FName(TEXT("Other")));
	EXPECT_FALSE(Manager->ShouldShowLoadingScreen(Reason));
	Manager->MarkAsGarbage();
}

TEST(KestruneAssetManager, TheEngineRunsTheRevelJobBeforeTheEffectsJobAndReportsUnconfiguredSettings)
{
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
	EXPECT_GT(EffectsAt, RevelAt);
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Log, TEXT("Running Startup Jobs... (2)")), 1);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestruneAssetManager")), ELogVerbosity::Error,
		TEXT("Failed to load RevelActor in UKestruneAssetManager::PreloadRevelMemberActor.")), 1);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Error, TEXT("GE in developer settings is null.")), 9);
	EXPECT_EQ(Manager.GetRevelSubsystemActor(), nullptr);
}

TEST(KestruneAssetManager, ConfiguredClassesArePreloadedAndAnEmptyEffectIsSkipped)
{
	FGameAssetManagerEngine Running;
	UKestruneAssetManager& Manager = UKestruneAssetManager::Get();
	UGX_RevelDeveloperSettings* Revel = GetMutableDefault<UGX_RevelDeveloperSettings>();
	UKestruneGameplayEffectsSettings* Effects = GetMutableDefault<UKestruneGameplayEffectsSettings>();
	// Both settings are empty in the test project; they are emptied again below.
	Revel->RevelActor = TSoftClassPtr<AActor>(FSoftObjectPath(TEXT("/Script/Engine.Actor")));
	const TCHAR* const ClassNames[] = {TEXT("PlayerStart"), TEXT("Pawn"), TEXT("Character"), TEXT("Controller"),
		TEXT("PlayerController"), TEXT("PlayerState"), TEXT("GameStateBase"), TEXT("HUD")};
	TSoftClassPtr<UObject>* const Configured[] = {&Effects->GEModifyStamina, &Effects->GEAttackInProgress, &Effects->GEDealHealthDamageAttack,
		&Effects->GEDealHealthDamageGeneric, &Effects->GEDealStaminaDamage, &Effects->GEDealPostureDamage,
		&Effects->GEDealKnockback, &Effects->GEClimbingFaster};
	for (int32 Index = 0; Index < 8; ++Index)
	{
		*Configured[Index] = TSoftClassPtr<UObject>(FSoftObjectPath(FString(TEXT("/Script/Engine.")) + ClassNames[Index]));
	}
	Effects->GECharacterTag = TSoftClassPtr<UObject>();

	FScopedLogCapture Capture(false);
	Manager.StartInitialLoading();
	Revel->RevelActor = TSoftClassPtr<AActor>();
	for (TSoftClassPtr<UObject>* Effect : {&Effects->GEModifyStamina, &Effects->GEAttackInProgress, &Effects->GEDealHealthDamageAttack,
			 &Effects->GEDealHealthDamageGeneric, &Effects->GEDealStaminaDamage, &Effects->GEDealPostureDamage,
			 &Effects->GEDealKnockback, &Effects->GEClimbingFaster, &Effects->GECharacterTag})
	{
		*Effect = TSoftClassPtr<UObject>();
	}

	EXPECT_EQ(Manager.GetRevelSubsystemActor(), AActor::StaticClass());
	ASSERT_EQ(Manager.GetCommonGameplayEffects().GameplayEffects.Num(), 8);
	// In request order.
	for (int32 Index = 0; Index < 8; ++Index)
	{
		UClass* Class = Manager.GetCommonGameplayEffects().GameplayEffects[Index];
		ASSERT_NE(Class, nullptr) << ClassNames[Index];
		EXPECT_EQ(Class->GetName(), FString(ClassNames[Index]));
	}
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Error, TEXT("GE in developer settings is null.")), 1);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestruneAssetManager")), ELogVerbosity::Error, TEXT("")), 0);
	// Both jobs finished themselves from their completions.
	EXPECT_TRUE(Manager.GetStartupJobs().IsEmpty());
}

TEST(KestruneAssetManager, AnotherEngineAssetManagerClassIsReportedAndGetsATransientManager)
{
	FFrameworkEngine Engine;
	ASSERT_EQ(Cast<UKestruneAssetManager>(&UAssetManager::Get()), nullptr);
	FDebug::ResetEnsures();
	UKestruneAssetManager* Fallback = UKestruneAssetManager::GetPtr();
	ASSERT_NE(Fallback, nullptr);
	EXPECT_TRUE(Fallback->HasAnyFlags(RF_Transient));
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1);
	EXPECT_EQ(UKestruneAssetManager::GetPtr(), Fallback);
}

TEST(KestruneAssetManager, KeptAssetsAreAddedSafelyFromManyThreadsAndInvalidOnesAreReported)
{
	UKestruneAssetManager* Manager = NewObject<UKestruneAssetManager>();
	EXPECT_FALSE(Manager->LoadSoftObjectPointer(TSoftClassPtr<UObject>()));
	constexpr int32 NumThreads = 4;
	constexpr int32 PerThread = 200;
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
	EXPECT_EQ(Manager->NumLoadedAssets(), NumThreads * PerThread);
	EXPECT_TRUE(Manager->IsAssetKeptLoaded(Objects[2][7]));

	FScopedLogCapture Capture(false);
	Manager->AddLoadedAsset(nullptr, TEXT("/Game/Missing.Missing"));
	UObject* Gone = Objects[0][0];
	Gone->MarkAsGarbage();
	Manager->AddLoadedAsset(Gone, TEXT("/Game/Gone.Gone"));
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestruneAssetManager")), ELogVerbosity::Error, TEXT("Failed to load asset: /Game/Missing.Missing")), 1);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestruneAssetManager")), ELogVerbosity::Error, TEXT("Failed to load asset: /Game/Gone.Gone")), 1);
	EXPECT_EQ(Manager->NumLoadedAssets(), NumThreads * PerThread);
	Manager->MarkAsGarbage();
}
