/*
 * Logs characters as they spawn, land and despawn in non-client worlds, and fills a world with the
 * configured creatures around its first player start. The logging is driven by delegates:
 * WatchCharacterNotices hooks world initialisation, Watch hangs a watcher on the new world's
 * character subsystem, and a spawn notice hangs a landing watch on that character. The hook
 * reaches just the worlds that initialise after it, so it has to be installed first.
 * SpawnConfiguredCreatures resolves kinds to classes, deals them into an order, finds ground for
 * each place on a spiral and spawns there.
 */
#include "ServerCharacters.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Logging/Log.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "GXPlayerStart/GX_PlayerStartSubsystem.h"
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"
#include "KestruneGame/Character/GX_BaseCharacterMovementComponent.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/Development/KestruneTags.h"
#include "Physics/HitResult.h"
#include "ZIDereVidad/GX_GridQuerySubsystem.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldDelegates.h"
#include "KestruneGame/Character/GX_CharacterSubsystem.h"

DEFINE_LOG_CATEGORY_STATIC(LogKestruneServerCharacters, Log, All)

namespace KestruneServer
{
	namespace
	{
		// A mode without a case of its own reads as no landing, so a new enumerator needs a case
		// here to appear in the log under its name.
		const TCHAR* LandingModeName(ELandingMode Mode)
		{
			switch (Mode)
			{
			case ELandingMode::NormalLanding:
				return TEXT("Normal Landing");
			case ELandingMode::HardLanding:
				return TEXT("Hard Landing");
			case ELandingMode::CriticalLanding:
				return TEXT("Critical Landing");
			default:
				return TEXT("No Landing");
			}
		}

		// Logs each landing of its character (its outer) with the landing mode it lands with.
		class UServerLandingWatch : public UObject
		{
			KCLASS(UServerLandingWatch, UObject)

		public:
			// The outer is the sole link to the character, so this object must be created with the
			// character as its outer. If either cast gives null, the landing goes unlogged.
			void HandleLanded(const FHitResult& Hit)
			{
				const ACharacter* Character = Cast<ACharacter>(GetOuter());
				const UGX_BaseCharacterMovementComponent* Movement =
					Character ? Cast<UGX_BaseCharacterMovementComponent>(Character->GetCharacterMovement()) : nullptr;
				if (Movement)
				{
					UE_LOG(LogKestruneServerCharacters, Log, TEXT("Character %s landed: %s."), *Character->GetName(),
						LandingModeName(Movement->GetCurrentLandingMode()));
				}
			}
		};

		// Logs the notices of one server world's character subsystem (its outer).
		class UServerCharacterWatch : public UObject
		{
			KCLASS(UServerCharacterWatch, UObject)

		public:
			void HandleSpawned(ACharacter* Character)
			{
				const UGX_CharacterSubsystem* Characters = GetCharacters();
				if (Characters && IsServerCharacter(Character))
				{
					UE_LOG(LogKestruneServerCharacters, Log, TEXT("Character %s spawned: %d of class %s."), *Character->GetName(),
						Characters->GetNumCharactersOfClass(Character->GetClass()), *Character->GetClass()->GetName());
					// The landing mode is read from this type of movement component, so a
					// character that moves with another type gets no landing watch.
					if (Cast<UGX_BaseCharacterMovementComponent>(Character->GetCharacterMovement()))
					{
						UServerLandingWatch* Landings = NewObject<UServerLandingWatch>(Character);
						Character->LandedDelegate.AddDynamic(Landings, &UServerLandingWatch::HandleLanded);
					}
				}
			}
			void HandleDespawned(ACharacter* Character)
			{
				const UGX_CharacterSubsystem* Characters = GetCharacters();
				if (Characters && IsServerCharacter(Character))
				{
					UE_LOG(LogKestruneServerCharacters, Log, TEXT("Character %s despawned: %d of class %s left."), *Character->GetName(),
						RemainingOfClass(*Characters, Character), *Character->GetClass()->GetName());
				}
			}

		private:
			const UGX_CharacterSubsystem* GetCharacters() const { return Cast<UGX_CharacterSubsystem>(GetOuter()); }

			// The null test comes first because the net mode is asked of the character itself.
			// Standalone, listen and dedicated servers all pass.
			static bool IsServerCharacter(const ACharacter* Character) { return Character && Character->GetNetMode() != NM_Client; }

			// The characters of Character's exact class that stay registered once it has gone (the despawn
			// is announced before the character leaves the registry).
			static int32 RemainingOfClass(const UGX_CharacterSubsystem& Characters, ACharacter* Character)
			{
				// The registry is keyed by exact class, so instances of a subclass count apart.
				// With three registered and Character among them the answer is 2; were it already
				// gone from the list, the full count would stand.
				const FRegisteredCharacters* Registered = Characters.Characters.Find(Character->GetClass());
				if (!Registered)
				{
					return 0;
				}
				return Registered->Characters.Num() - (Registered->Characters.Contains(Character) ? 1 : 0);
			}
		};

		void Watch(UWorld* World)
		{
			UGX_CharacterSubsystem* Characters = World ? World->GetSubsystem<UGX_CharacterSubsystem>() : nullptr;
			if (!Characters)
			{
				return;
			}
			// The subsystem has to be the watcher's outer, because GetCharacters finds it there
			// when a notice arrives.
			UServerCharacterWatch* Watcher = NewObject<UServerCharacterWatch>(Characters);
			Characters->OnCharacterSpawned.AddDynamic(Watcher, &UServerCharacterWatch::HandleSpawned);
			Characters->OnCharacterDespawned.AddDynamic(Watcher, &UServerCharacterWatch::HandleDespawned);
		}
	}

	void WatchCharacterNotices()
	{
		// The initialiser of a function-local static runs once, so a second call adds no second
		// handler and no notice is logged twice.
		static const bool bWatching = []() {
			FWorldDelegates::OnPostWorldInitialization.AddStatic(&Watch);
			return true;
		}();
		(void)bWatching;
	}
}

namespace KestruneServer
{
	namespace
	{
		const TCHAR* const CharactersSection = TEXT("/Script/KestruneServer.Server.Characters");

	}

	// Traces straight down from Z 100000 to -100000, so ground outside that span is not found. A
	// hit at Z 250 with Lift 100 gives 350, whereas the fallback returns FallbackZ without the
	// lift. World must not be null.
	FVector GroundedLocation(UWorld* World, double X, double Y, double FallbackZ, double Lift)
	{
		FHitResult Hit;
		if (World->LineTraceSingleByChannel(Hit, FVector(X, Y, 100000.0), FVector(X, Y, -100000.0), ECC_WorldStatic) && Hit.bBlockingHit)
		{
			return Hit.ImpactPoint + FVector(0.0, 0.0, Lift);
		}
		return FVector(X, Y, FallbackZ);
	}

	FVector GetCreatureCenter(UWorld* World)
	{
		const UGX_PlayerStartSubsystem* PlayerStarts = World ? World->GetSubsystem<UGX_PlayerStartSubsystem>() : nullptr;
		const TArray<APlayerStart*> Starts = PlayerStarts ? PlayerStarts->GetPlayerStarts() : TArray<APlayerStart*>();
		return Starts.IsEmpty() ? FVector::ZeroVector : Starts[0]->GetActorLocation();
	}

	UClass* LoadCreatureKind(const FString& Path)
	{
		FString Error;
		// Two loads can fail here and the log tells them apart: Error carries the reason when the
		// data asset does not load, the fixed text when the asset loads but its class does not.
		const UCharacterPrimaryDataAsset* Kind = LoadObject<UCharacterPrimaryDataAsset>(nullptr, Path, &Error);
		UClass* CharacterClass = Kind ? Kind->Character.LoadSynchronous() : nullptr;
		if (!CharacterClass)
		{
			UE_LOG(LogKestruneServerCharacters, Error, TEXT("Creature kind %s refused: %s."), *Path, Kind ? TEXT("its character class does not load") : *Error);
		}
		return CharacterClass;
	}

	AGX_CharacterBase* SpawnCreature(UWorld* World, UClass* CharacterClass, const FString& KindPath, const FVector& Location)
	{
		FActorSpawnParameters Params;
		Params.bNoFail = true;
		const FTransform Transform(Location);
		AGX_CharacterBase* Creature = Cast<AGX_CharacterBase>(World->SpawnActor(CharacterClass, &Transform, Params));
		if (!Creature)
		{
			UE_LOG(LogKestruneServerCharacters, Error, TEXT("Creature kind %s: a %s could not be spawned."), *KindPath, *CharacterClass->GetName());
			return nullptr;
		}
		// A creature left without a controller is not a failure: it is still returned, and the log
		// says it is controlled by nothing.
		Creature->SpawnDefaultController();
		const AController* Controller = Creature->GetController();
		UE_LOG(LogKestruneServerCharacters, Log, TEXT("Creature %s of kind %s at %s, controlled by %s."), *Creature->GetName(),
			*Creature->GetCharacterTag().ToString(), *Location.ToString(), Controller ? *Controller->GetClass()->GetName() : TEXT("nothing"));
		return Creature;
	}

	bool SpawnConfiguredCreatures(UWorld* World, std::optional<int32> Count, TArray<AGX_CharacterBase*>* OutCreatures)
	{
		if (!World)
		{
			return false;
		}
		const FVector Center = GetCreatureCenter(World);
		TArray<FString> Paths;
		GConfig->GetArray(CharactersSection, TEXT("CreatureKinds"), Paths, GGameIni);
		int32 PerKind = 1;
		GConfig->GetInt(CharactersSection, TEXT("CreaturesPerKind"), PerKind, GGameIni);
		// An empty list of kinds leaves this true, so a server configured without creatures
		// reports success.
		bool bAllSpawned = true;
		struct FKind
		{
			FString Path;
			UClass* Class = nullptr;
		};
		TArray<FKind> Kinds;
		for (const FString& Path : Paths)
		{
			// Classes are resolved before anything spawns, so a kind that fails drops out of the
			// dealing and, with a count, the others take its turns.
			UClass* CharacterClass = LoadCreatureKind(Path);
			if (!CharacterClass)
			{
				bAllSpawned = false;
				continue;
			}
			Kinds.Add(FKind{Path, CharacterClass});
		}
		// Each kind in turn, one creature at a time; without a count, the configured number of each.
		TArray<const FKind*> Order;
		if (Count.has_value())
		{
			// Five creatures over kinds A and B come out as A, B, A, B, A. The emptiness test
			// keeps the modulo from dividing by zero. Order points into Kinds, which must not grow
			// from here on or the pointers would dangle.
			for (int32 Index = 0; Index < *Count && !Kinds.IsEmpty(); ++Index)
			{
				Order.Add(&Kinds[Index % Kinds.Num()]);
			}
		}
		else
		{
			for (const FKind& Kind : Kinds)
			{
				// Here the kinds come in blocks: two each of A and B gives A, A, B, B, so the
				// first kind stands nearest the centre.
				for (int32 Index = 0; Index < PerKind; ++Index)
				{
					Order.Add(&Kind);
				}
			}
		}
		for (int32 Ring = 0; Ring < Order.Num(); ++Ring)
		{
			const FKind& Kind = *Order[Ring];
			// A spiral around the centre, 4 m out at first and some 7 m apart however many stand.
			const double Angle = double(Ring) * 2.399963;
			// The square root makes the covered area grow in step with the number placed, which
			// keeps the spacing even: ring 0 lies at 400, ring 3 at 800 and ring 99 at 4000.
			const double Radius = 400.0 * FMath::Sqrt(double(Ring) + 1.0);
			const FVector Location = GroundedLocation(World, Center.X + Radius * FMath::Cos(Angle), Center.Y + Radius * FMath::Sin(Angle),
				Center.Z, 100.0);
			AGX_CharacterBase* Creature = SpawnCreature(World, Kind.Class, Kind.Path, Location);
			// A failed spawn leaves its place on the spiral empty, since the ring number moves on
			// regardless.
			if (!Creature)
			{
				bAllSpawned = false;
				continue;
			}
			if (OutCreatures)
			{
				OutCreatures->Add(Creature);
			}
		}
		// Every character stands in the grid query as a pawn.
		const UGX_GridQuerySubsystem* Grid = UGX_GridQuerySubsystem::Get(World);
		const FGameplayTag PawnTag = UKestruneTags::GetRef().TagGridQuery.GridQuery_Pawn;
		if (Grid && PawnTag.IsValid())
		{
			FGameplayTagContainer Pawns;
			Pawns.AddTag(PawnTag);
			// The count is for the log alone and does not touch the answer. It takes in whatever
			// is filed under the tag within the box, not just the creatures this call spawned.
			const FBox Everywhere(FVector(-1.0e7), FVector(1.0e7));
			UE_LOG(LogKestruneServerCharacters, Log, TEXT("Grid query: %d characters filed under %s."), Grid->QueryBox(Everywhere, Pawns).Num(),
				*PawnTag.ToString());
		}
		return bAllSpawned;
	}
}
