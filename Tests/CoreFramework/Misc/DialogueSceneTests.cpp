// The dialogue scene's finish: the script event everywhere, and on the server the finished-dialogue
// trigger and the clean-up of the actors registered for it.
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "GXCallbackSystem/Callback/GX_CallbackSubsystem.h"
#include "KestruneGame/Callback/TriggerPayloads.h"
#include "KestruneGame/GameplayTags/KestruneNativeGameplayTags.h"
#include "KestruneGame/UI/Dialogue/GX_DialogueScene.h"
#include "Object/UObject/StrongObjectPtr.h"
#include "Object/UObject/UObjectGlobals.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// Counts calls of the overridden script event, so a test can tell how often a finish reached
	// scripts without needing a script.
	class AMiscTestDialogueScene : public AGX_DialogueScene
	{
		KCLASS(AMiscTestDialogueScene, AGX_DialogueScene)

	public:
		int32 NumFinishEvents = 0;
		void ReceiveFinishDialogue() override { ++NumFinishEvents; }
	};

	// Listens for the finished-dialogue trigger from construction on and collects the dialogue of
	// each payload. The lambda keeps the this pointer, so the object must stay where it was built
	// and must still exist whenever a dialogue finishes.
	struct FFinishedDialogues
	{
		TArray<const UGX_Dialogue*> Dialogues;
		explicit FFinishedDialogues(UWorld* World)
		{
			UGX_CallbackSubsystem* Callbacks = UGX_CallbackSubsystem::Get(World);
			EXPECT_NE(Callbacks, nullptr);
			// A fatal assertion cannot be used in a constructor, so the pointer is tested again
			// before it is used.
			if (Callbacks)
			{
				Callbacks->ListenForCallback(KestruneGameplayTags::TAG_Triggers_DialogueFinished,
					FGX_CallbackDelegate::CreateLambda([this](FGameplayTag, const FInstancedStruct& Payload) {
						const FTriggerPayload_DialogueFinished* Finished = Payload.GetPtr<FTriggerPayload_DialogueFinished>();
						// A fatal assertion returns from the lambda only; the test itself runs on.
						ASSERT_NE(Finished, nullptr);
						Dialogues.Add(Finished->Dialogue);
					}));
			}
		}
	};
}

TEST(GX_DialogueScene, FinishingOnTheServerReportsTheDialogueAndCleansUp)
{
	FTestWorld World;
	FFinishedDialogues Finished(World.Get());
	TStrongObjectPtr<UGX_Dialogue> Dialogue(NewObject<UGX_Dialogue>());
	AMiscTestDialogueScene* Scene = World->SpawnActor<AMiscTestDialogueScene>();
	AActor* Prop = World->SpawnActor<AActor>();
	AActor* Twice = World->SpawnActor<AActor>();
	AActor* AlreadyGone = World->SpawnActor<AActor>();
	AActor* Bystander = World->SpawnActor<AActor>();
	ASSERT_TRUE(Scene && Prop && Twice && AlreadyGone && Bystander);
	Scene->Dialogue = Dialogue.Get();
	Scene->StartDialogue();
	EXPECT_TRUE(Scene->IsDialogueRunning());
	Scene->AddActorToDestroyOnDialogueFinish(Prop);
	Scene->AddActorToDestroyOnDialogueFinish(Twice);
	// The same actor is listed twice, so the clean-up meets it again after having destroyed it.
	Scene->AddActorToDestroyOnDialogueFinish(Twice);
	Scene->AddActorToDestroyOnDialogueFinish(AlreadyGone);
	Scene->AddActorToDestroyOnDialogueFinish(nullptr);
	// Destroyed after being registered, which leaves the list with an entry that is no longer
	// valid when the dialogue finishes.
	AlreadyGone->Destroy();

	Scene->FinishDialogue();
	EXPECT_FALSE(Scene->IsDialogueRunning());
	EXPECT_EQ(Scene->NumFinishEvents, 1);
	EXPECT_EQ(Finished.Dialogues, TArray<const UGX_Dialogue*>({Dialogue.Get()}));
	EXPECT_FALSE(IsValid(Prop));
	EXPECT_FALSE(IsValid(Twice));
	// The bystander was never registered, so its survival shows that the clean-up is limited to
	// the list.
	EXPECT_TRUE(IsValid(Bystander));
	EXPECT_TRUE(IsValid(Scene));

	// The list is kept: finishing again reports again and finds nothing left to destroy.
	Scene->FinishDialogue();
	EXPECT_EQ(Scene->NumFinishEvents, 2);
	EXPECT_EQ(Finished.Dialogues.Num(), 2);
}

TEST(GX_DialogueScene, FinishingOnAClientOnlyTellsScripts)
{
	FTestWorld World;
	FFinishedDialogues Finished(World.Get());
	AMiscTestDialogueScene* Scene = World->SpawnActor<AMiscTestDialogueScene>();
	AActor* Prop = World->SpawnActor<AActor>();
	ASSERT_TRUE(Scene && Prop);
	// Takes authority away from the scene, which sends the finish down the client path.
	Scene->SetRole(ROLE_SimulatedProxy);
	Scene->AddActorToDestroyOnDialogueFinish(Prop);

	Scene->FinishDialogue();
	EXPECT_EQ(Scene->NumFinishEvents, 1);
	// The listener was in place before the finish, so an empty array means that no trigger was
	// raised.
	EXPECT_TRUE(Finished.Dialogues.IsEmpty());
	EXPECT_TRUE(IsValid(Prop));
}
