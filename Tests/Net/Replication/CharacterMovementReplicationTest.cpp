// Character movement over the network: the owning client's input moves the server's character, every
// client follows the server's movement, hostile move messages are dropped, and a fixed frame time gives
// the same path for the same inputs.
#include "Core/Logging/LogCapture.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/GameFrameworkLog.h"
#include "Net/NetLog.h"
#include "Net/Replication/NetTestTypes.h"
#include "TestSupport/TestSceneBuilder.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
	constexpr double StandZ = 88.0 + 2.15;

	// A server and two clients over one floor; client 0 owns the character.
	struct FMovementSession
	{
		FNetTestSession Session{2};
		ACharacter* Character = nullptr;

		FMovementSession()
		{
			for (UWorld* World : {Session.Server(), Session.Client(0), Session.Client(1)})
			{
				FTestSceneBuilder(World).Floor(FVector(0.0, 0.0, 0.0), FVector2D(3000.0, 3000.0));
			}
			Character = Session.Server()->SpawnActor<ACharacter>(nullptr, FTransform(FRotator(0.0, 0.0, 0.0), FVector(0.0, 0.0, StandZ)));
			Character->SetRemoteRoleForBackwardsCompat(ROLE_AutonomousProxy);
			Session.Connection(0)->SetOwningActor(Character);
			Session.Tick();
		}
		ACharacter* OnClient(int32 Client) const { return Session.ReplicaOf<ACharacter>(Character, Client); }
	};
}

TEST(CharacterMovementReplication, TheOwnersInputMovesTheServerCharacterAndEveryClientFollows)
{
	FMovementSession Moves;
	ACharacter* Mine = Moves.OnClient(0);
	ACharacter* Proxy = Moves.OnClient(1);
	ASSERT_NE(Mine, nullptr);
	ASSERT_NE(Proxy, nullptr);
	EXPECT_EQ(Mine->GetLocalRole(), ROLE_AutonomousProxy);
	EXPECT_EQ(Proxy->GetLocalRole(), ROLE_SimulatedProxy);

	double WorstGap = 0.0;
	for (int32 Frame = 0; Frame < 45; ++Frame)
	{
		Mine->AddMovementInput(FVector(1.0, 0.0, 0.0));
		if (Frame == 20)
		{
			Mine->Jump();
		}
		Moves.Session.Tick();
		WorstGap = FMath::Max(WorstGap, (Proxy->GetActorLocation() - Moves.Character->GetActorLocation()).Size());
	}
	EXPECT_GT(Moves.Character->GetActorLocation().X, 300.0) << "the server moved it with the owner's input";
	EXPECT_GT(Moves.Character->GetCharacterMovement()->Velocity.X, 500.0);
	// A proxy is at most a frame or two of movement behind the server.
	EXPECT_LT(WorstGap, 50.0);
	EXPECT_LT((Mine->GetActorLocation() - Moves.Character->GetActorLocation()).Size(), 50.0) << "the owner follows the server too";
	EXPECT_EQ(Proxy->GetCharacterMovement()->MovementMode, Moves.Character->GetCharacterMovement()->MovementMode);

	// After the input stops, everyone comes to rest where the server's character stands.
	Moves.Session.Tick(60);
	EXPECT_TRUE(Proxy->GetActorLocation().Equals(Moves.Character->GetActorLocation(), 1.0));
	EXPECT_TRUE(Mine->GetActorLocation().Equals(Moves.Character->GetActorLocation(), 1.0));
}

TEST(CharacterMovementReplication, ASimulatedProxyCanSkipItsSimulationOnTheFrameAnUpdateArrives)
{
	FMovementSession Moves;
	ACharacter* Proxy = Moves.OnClient(1);
	ASSERT_NE(Proxy, nullptr);
	Proxy->GetCharacterMovement()->bNetworkSkipProxyPredictionOnNetUpdate = true;
	for (int32 Frame = 0; Frame < 20; ++Frame)
	{
		Moves.OnClient(0)->AddMovementInput(FVector(0.0, 1.0, 0.0));
		Moves.Session.Tick();
	}
	// Every frame brings an update, so the proxy sits exactly where the server last was.
	EXPECT_TRUE(Proxy->GetActorLocation().Equals(Proxy->ReplicatedCharacterMovement.Location, 1e-6));
	EXPECT_GT(Proxy->GetActorLocation().Y, 100.0);
}

TEST(CharacterMovementReplication, HostileMoveMessagesAreDropped)
{
	FMovementSession Moves;
	ACharacter* Mine = Moves.OnClient(0);
	ASSERT_NE(Mine, nullptr);
	// The owner's copy stops sending its own input each frame, so that only the messages below arrive.
	Mine->SetRole(ROLE_SimulatedProxy);
	UCharacterMovementComponent* ServerMovement = Moves.Character->GetCharacterMovement();
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	struct FCase
	{
		const char* Label;
		FVector Input;
		float DeltaTime;
		uint8 Flags;
	};
	const FCase Dropped[] = {
		{"a NaN input", FVector(NaN, 0.0, 0.0), 1.f / 30.f, 0},
		{"an infinite frame time", FVector(1.0, 0.0, 0.0), std::numeric_limits<float>::infinity(), 0},
		{"a negative frame time", FVector(1.0, 0.0, 0.0), -0.1f, 0},
		{"a frame time of ten seconds", FVector(1.0, 0.0, 0.0), 10.f, 0},
		{"unknown flags", FVector(1.0, 0.0, 0.0), 1.f / 30.f, 0x80},
	};
	for (const FCase& Case : Dropped)
	{
		SCOPED_TRACE(Case.Label);
		FScopedLogCapture Capture(false);
		const FVector Before = Moves.Character->GetActorLocation();
		Mine->ServerMoveInput(Case.Input, Case.Flags, Case.DeltaTime);
		Moves.Session.Tick(2);
		EXPECT_TRUE(Moves.Character->GetActorLocation().Equals(Before, 1e-6));
		EXPECT_FALSE(Moves.Character->GetActorLocation().ContainsNaN());
		EXPECT_EQ(Capture.Count(FName(LogCharacterMovement.GetCategoryName()), ELogVerbosity::Warning, TEXT("dropped a move")), 1);
	}

	// A huge input is clamped to unit length: the character accelerates as with a full stick.
	for (int32 Frame = 0; Frame < 5; ++Frame)
	{
		Mine->ServerMoveInput(FVector(1.e9, 0.0, 1.e9), 0, 1.f / 30.f);
		Moves.Session.Tick();
	}
	EXPECT_GT(ServerMovement->Velocity.X, 100.0);
	EXPECT_LE(ServerMovement->Velocity.Size(), 5.0 * 2048.0 / 30.0 + 1.0) << "as with a full stick";
	EXPECT_EQ(ServerMovement->MovementMode, MOVE_Walking);

	// Without new messages the last input runs out; another player's character: the call never reaches
	// the server.
	Moves.Session.Tick(60);
	EXPECT_NEAR(ServerMovement->Velocity.Size(), 0.0, 1e-6);
	const FVector Rest = Moves.Character->GetActorLocation();
	FScopedLogCapture Capture(false);
	ACharacter* TheirView = Moves.OnClient(1);
	ASSERT_NE(TheirView, nullptr);
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		TheirView->ServerMoveInput(FVector(0.0, 1.0, 0.0), ACharacter::MoveFlag_Jump, 1.f / 30.f);
		Moves.Session.Tick();
	}
	EXPECT_TRUE(Moves.Character->GetActorLocation().Equals(Rest, 1e-6));
	EXPECT_GE(Capture.Count(FName(LogNet.GetCategoryName()), ELogVerbosity::Warning, TEXT("No owning connection")), 1);
}

TEST(CharacterMovementReplication, AFixedFrameTimeGivesTheSamePathForTheSameInputs)
{
	const auto Run = [] {
		FMovementSession Moves;
		TArray<FVector> Path;
		for (int32 Frame = 0; Frame < 90; ++Frame)
		{
			ACharacter* Mine = Moves.OnClient(0);
			const double Angle = Frame * 0.07;
			Mine->AddMovementInput(FVector(FMath::Cos(Angle), FMath::Sin(Angle), 0.0));
			if (Frame % 30 == 5)
			{
				Mine->Jump();
			}
			Moves.Session.Tick();
			Path.Add(Moves.Character->GetActorLocation());
		}
		return Path;
	};
	const TArray<FVector> First = Run();
	const TArray<FVector> Second = Run();
	ASSERT_EQ(First.Num(), Second.Num());
	for (int32 Index = 0; Index < First.Num(); ++Index)
	{
		ASSERT_EQ(First[Index], Second[Index]) << "frame " << Index;
	}
	EXPECT_GT((First.Last() - First[0]).Size(), 100.0);
}
