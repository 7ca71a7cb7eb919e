#include "ServerCharacters.h"

#include "Core/Logging/Log.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldDelegates.h"
#include "KestruneGame/Character/GX_CharacterSubsystem.h"

DEFINE_LOG_CATEGORY_STATIC(LogKestruneServerCharacters, Log, All)

namespace KestruneServer
{
	namespace
	{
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

			static bool IsServerCharacter(const ACharacter* Character) { return Character && Character->GetNetMode() != NM_Client; }

			// The characters of Character's exact class that stay registered once it has gone (the despawn
			// is announced before the character leaves the registry).
			static int32 RemainingOfClass(const UGX_CharacterSubsystem& Characters, ACharacter* Character)
			{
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
			UServerCharacterWatch* Watcher = NewObject<UServerCharacterWatch>(Characters);
			Characters->OnCharacterSpawned.AddDynamic(Watcher, &UServerCharacterWatch::HandleSpawned);
			Characters->OnCharacterDespawned.AddDynamic(Watcher, &UServerCharacterWatch::HandleDespawned);
		}
	}

	void WatchCharacterNotices()
	{
		static const bool bWatching = []() {
			FWorldDelegates::OnPostWorldInitialization.AddStatic(&Watch);
			return true;
		}();
		(void)bWatching;
	}
}
