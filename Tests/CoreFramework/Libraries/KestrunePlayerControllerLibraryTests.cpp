/*
 * Looks up the game's own player controller class in two ways, from a pawn through the controller
 * that possesses it and by a random draw from a world. Both answer null when the controller found
 * is of the plain engine class, so a second world without any game controller is built for that
 * case.
 */
#include "KestruneGame/FunctionLibraries/KestrunePawnFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/KestrunePlayerFunctionLibrary.h"
#include "KestruneGame/Player/KestrunePlayerController.h"

#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	TEST(KestrunePlayerControllerLibraries, PawnControllersAndRandomPlayers)
	{
		FTestWorld World;
		// An empty world and a missing world both give null, so a caller has one result to test
		// for.
		EXPECT_EQ(UKestrunePlayerFunctionLibrary::GetRandomPlayer(World.Get()), nullptr);
		EXPECT_EQ(UKestrunePlayerFunctionLibrary::GetRandomPlayer(nullptr), nullptr);

		AKestrunePlayerController* First = World->SpawnActor<AKestrunePlayerController>();
		AKestrunePlayerController* Second = World->SpawnActor<AKestrunePlayerController>();
		ASSERT_TRUE(First && Second);
		APawn* Pawn = World->SpawnActor<APawn>();
		// The pawn knows its controller from being possessed, so this has to come before the
		// lookup.
		First->Possess(Pawn);
		EXPECT_EQ(UKestrunePawnFunctionLibrary::GetKestrunePlayerController(Pawn), First);
		EXPECT_EQ(UKestrunePawnFunctionLibrary::GetKestrunePlayerController(nullptr), nullptr);

		// Every controller is drawn sooner or later, and only those.
		bool bSawFirst = false;
		bool bSawSecond = false;
		// The loop ends as soon as both controllers have been drawn. If both are equally likely,
		// 200 draws make missing one practically impossible, and the limit stops the loop should
		// one never come up.
		for (int32 Draw = 0; Draw < 200 && !(bSawFirst && bSawSecond); ++Draw)
		{
			AKestrunePlayerController* Drawn = UKestrunePlayerFunctionLibrary::GetRandomPlayer(World.Get());
			ASSERT_TRUE(Drawn == First || Drawn == Second);
			bSawFirst |= Drawn == First;
			bSawSecond |= Drawn == Second;
		}
		EXPECT_TRUE(bSawFirst && bSawSecond);

		// A pawn of a plain player controller has no game controller.
		FTestWorld Other;
		APlayerController* Plain = Other->SpawnActor<APlayerController>();
		APawn* OtherPawn = Other->SpawnActor<APawn>();
		Plain->Possess(OtherPawn);
		EXPECT_EQ(UKestrunePawnFunctionLibrary::GetKestrunePlayerController(OtherPawn), nullptr);
		EXPECT_EQ(UKestrunePlayerFunctionLibrary::GetRandomPlayer(Other.Get()), nullptr);
	}
}
