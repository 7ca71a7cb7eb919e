/*
 * Builds a character's standard components, passes engine lifecycle events on to components that
 * implement the hook interfaces, and mirrors death and move-ignore state to clients. Both
 * constructors share one creation helper; pre-initialisation, post-initialisation, restart and
 * input setup then each walk a copy of the component list and call the matching hook. Controller
 * and player state changes both end in InitAbilityInfo, so the ability system's actor info follows
 * whichever came last. State setters apply their effect directly on the machine that calls them,
 * while clients reach the same effect through the OnRep functions.
 */
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityComponent.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityRuntimeData.h"

#include "Core/Logging/Log.h"
#include "Core/Misc/AssertionMacros.h"
#include "DEZaror/Voxel/GX_VoxelCollisionListener.h"
#include "EnhancedInput/Components/EnhancedInputComponent.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/Character/BehaviourComponentDataAsset.h"
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"
#include "KestruneGame/Character/GX_CharacterActorComponentInterface.h"
#include "KestruneGame/Character/GX_CharacterSubsystem.h"
#include "KestruneGame/Components/KestruneSignificanceComponent.h"
#include "KestruneGame/Core/GX_ActorComponent.h"
#include "KestruneGame/Development/KestruneTags.h"
#include "KestruneGame/Inventory/GX_InventoryComponent.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Net/RemoteCall.h"
#include "Net/UnrealNetwork.h"
#include "Object/UObject/DataValidation.h"
#include "Voxel/World/VoxelCollisionInvokerComponent.h"
#include "ZIDereVidad/GX_GridInstanceComponent.h"

// The two rep-notify entries work together with the DOREPLIFETIME lines in
// GetLifetimeReplicatedProps: a replicated property needs both its registration there and its
// notify named here.
KCLASS_DEFINE(AGX_CharacterBase,
	KCLASS_CONFIG(Game),
	KPROPERTY(SignificanceComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(CollisionListener, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(VoxelLandscapeCollisionInvoker, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(AbilitySystemComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(GridInstanceComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(CharacterDataAsset, CPF_Edit | CPF_DisableEditOnInstance),
	KPROPERTY(CharacterHeadOffset, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible),
	KPROPERTY(Mass, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible),
	KPROPERTY_REPNOTIFY(MoveIgnoreActorsReplicated, OnRep_MoveIgnoreActorsReplicated),
	KPROPERTY_REPNOTIFY(IsDead, OnRep_IsDead))

KNET_RPC(AGX_CharacterBase, Server_ClientReady, Server, Reliable, (), ())

AGX_CharacterBase::AGX_CharacterBase()
{
	CreateCharacterComponents();
}

AGX_CharacterBase::AGX_CharacterBase(UClass* MovementComponentClass) : AVoxelCharacter(MovementComponentClass)
{
	CreateCharacterComponents();
}

// Must run inside a constructor, because CreateDefaultSubobject works only while the object is
// being constructed. The subobject names are the identity under which derived class defaults find
// these components, so renaming one detaches the settings saved for it.
void AGX_CharacterBase::CreateCharacterComponents()
{
	PrimaryActorTick.bCanEverTick = true;
	bReplicates = true;

	AbilitySystemComponent = CreateDefaultSubobject<UKestruneAbilitySystemComponent>(FName(TEXT("AbilitySystemComponent")));
	AbilitySystemComponent->SetIsReplicated(true);
	// Mixed mode sends full gameplay effect data to the owning client only; other clients get just
	// tags and cues.
	AbilitySystemComponent->SetReplicationMode(EGameplayEffectReplicationMode::Mixed);

	VoxelLandscapeCollisionInvoker = CreateDefaultSubobject<UVoxelCollisionInvokerComponent>(FName(TEXT("VoxelInvokerComponent")));
	VoxelLandscapeCollisionInvoker->SetupAttachment(GetRootComponent());

	CollisionListener = CreateDefaultSubobject<UGX_VoxelCollisionListener>(FName(TEXT("VoxelCollisionListener")));
	SignificanceComponent = CreateDefaultSubobject<UKestruneSignificanceComponent>(FName(TEXT("SignificanceComponent")));

	GridInstanceComponent = CreateDefaultSubobject<UGX_GridInstanceComponent>(FName(TEXT("GridQueryManager")));
	// The tag and the two flags are set on the class default here, ahead of BeginPlay, where
	// bRegisterOwnerAtBeginPlay takes effect.
	GridInstanceComponent->GridTag = UKestruneTags::GetRef().TagGridQuery.GridQuery_Pawn;
	GridInstanceComponent->bRegisterOwnerAtBeginPlay = true;
	GridInstanceComponent->bFollowOwnerMovement = true;
}

FGameplayTag AGX_CharacterBase::GetCharacterTag() const
{
	if (!CharacterDataAsset)
	{
		UE_LOG(LogKestrune, Error, TEXT("%s When returning CharacterTag, no CharacterDataAsset was found for %s"),
			TEXT("AGX_CharacterBase::GetCharacterTag"), *GetName());
		return FGameplayTag();
	}
	return CharacterDataAsset->CharacterTag;
}

void AGX_CharacterBase::SetIsDead(bool NewDead)
{
	// An unchanged value ends here, so listeners hear one broadcast per real change: two calls
	// with true in a row raise OnDeadChanged once.
	if (IsDead == NewDead)
	{
		return;
	}
	// Stored before the broadcast, so a listener that calls GetIsDead already reads the new value.
	IsDead = NewDead;
	OnDeadChanged.Broadcast(NewDead);
}

// Runs on clients after replication has written IsDead, so there is nothing to store. It gives
// client listeners the broadcast that SetIsDead gives on the server.
void AGX_CharacterBase::OnRep_IsDead()
{
	OnDeadChanged.Broadcast(IsDead);
}

UAbilitySystemComponent* AGX_CharacterBase::GetAbilitySystemComponent() const
{
	return AbilitySystemComponent;
}

void AGX_CharacterBase::GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const
{
	if (IsValid(AbilitySystemComponent))
	{
		AbilitySystemComponent->GetOwnedGameplayTags(TagContainer);
	}
}

// Keeps two lists in step: the pawn's own ignore list, which movement uses on this machine, and
// the replicated array, from which clients rebuild theirs. Changing one without the other would
// make server and client movement disagree about what blocks the character.
void AGX_CharacterBase::IgnoreActorWhenMoving(AActor* Actor, bool ShouldIgnore)
{
	if (!Actor)
	{
		return;
	}
	if (ShouldIgnore)
	{
		MoveIgnoreActorAdd(Actor);
		// AddUnique keeps a single entry however often the same actor is ignored, so one later
		// call with false is enough to clear it.
		MoveIgnoreActorsReplicated.AddUnique(Actor);
	}
	else
	{
		MoveIgnoreActorRemove(Actor);
		MoveIgnoreActorsReplicated.Remove(Actor);
	}
}

// Compares the arrays by membership, so order does not matter. With an old array of A, B and a new
// one of B, C, Removed becomes A and Added becomes C, while B is left untouched in the pawn's
// list. Ignores that were set on the pawn by other means also survive, because the list is never
// rebuilt from scratch.
void AGX_CharacterBase::OnRep_MoveIgnoreActorsReplicated(const TArray<AActor*>& OldArray)
{
	// An actor this client cannot resolve arrives as null: it is neither added nor removed.
	TArray<AActor*> Removed;
	for (AActor* Actor : OldArray)
	{
		if (Actor && !MoveIgnoreActorsReplicated.Contains(Actor))
		{
			Removed.Add(Actor);
		}
	}
	TArray<AActor*> Added;
	for (AActor* Actor : MoveIgnoreActorsReplicated)
	{
		if (Actor && !OldArray.Contains(Actor))
		{
			Added.Add(Actor);
		}
	}
	// Both differences are complete before the pawn's list is first changed, so applying one
	// cannot affect how the other is computed.
	for (AActor* Actor : Removed)
	{
		MoveIgnoreActorRemove(Actor);
	}
	for (AActor* Actor : Added)
	{
		MoveIgnoreActorAdd(Actor);
	}
}

void AGX_CharacterBase::InitializeStartEquipment(const TArray<UGX_InventoryComponent*>& Inventories) const
{
	if (HasAuthority() && IsValid(CharacterDataAsset))
	{
		CharacterDataAsset->GiveStartEquipmentToInventories(Inventories);
	}
}

FText AGX_CharacterBase::ReceiveGetSpeakerName() const
{
	UGX_OrvelIdentityComponent* Identity = FindComponentByClass<UGX_OrvelIdentityComponent>();
	// A missing identity component and missing runtime data both lead to the same empty name
	// below.
	const UGX_OrvelIdentityRuntimeData* Data = IsValid(Identity) ? Identity->GetIdentityRuntimeData() : nullptr;
	return Data ? Data->OrvelDisplayName : FText::GetEmpty();
}

FTransform AGX_CharacterBase::GetDialogueViewTransform() const
{
	const USceneComponent* Root = GetRootComponent();
	return Root ? Root->GetComponentTransform() : FTransform::Identity;
}

// Runs before the engine initialises the components, so a hook here must not count on initialised
// siblings. The two interfaces are tested separately: a component with both gets its references
// cached before PreInitialize, and a component with one gets only that hook.
void AGX_CharacterBase::PreInitializeComponents()
{
	// A hook may add or remove components: walk a copy.
	const TArray<UActorComponent*> Components = GetComponents();
	for (UActorComponent* Component : Components)
	{
		// The copy can still hold a component that an earlier hook destroyed, so validity is
		// tested at each step and not once up front. Components added by a hook are not in the
		// copy and are not visited in this pass.
		if (!IsValid(Component))
		{
			continue;
		}
		if (IGX_CharacterActorComponentInterface* CharacterComponent = Cast<IGX_CharacterActorComponentInterface>(Component))
		{
			CharacterComponent->CacheReferences(Component);
		}
		if (IGX_ActorComponentInterface* ActorComponent = Cast<IGX_ActorComponentInterface>(Component))
		{
			ActorComponent->PreInitialize();
		}
	}
	Super::PreInitializeComponents();
}

void AGX_CharacterBase::PostInitializeComponents()
{
	// The engine call comes first, so PostInitialize finds the components already initialised,
	// unlike PreInitialize.
	Super::PostInitializeComponents();
	const TArray<UActorComponent*> Components = GetComponents();
	for (UActorComponent* Component : Components)
	{
		if (IGX_ActorComponentInterface* ActorComponent = IsValid(Component) ? Cast<IGX_ActorComponentInterface>(Component) : nullptr)
		{
			ActorComponent->PostInitialize();
		}
	}
}

void AGX_CharacterBase::BeginPlay()
{
	// The engine call starts play on the components first, so spawn listeners meet a character
	// whose components have begun play.
	Super::BeginPlay();
	BroadcastSpawn();
}

void AGX_CharacterBase::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	if (EndPlayReason != EEndPlayReason::EndPlayInEditor)
	{
		BroadcastDespawn();
	}
}

void AGX_CharacterBase::BroadcastSpawn()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	// Only the subsystem notice depends on the teardown flag; OnSpawned still runs in a world that
	// is tearing down.
	if (!World->bIsTearingDown)
	{
		if (UGX_CharacterSubsystem* Characters = World->GetSubsystem<UGX_CharacterSubsystem>())
		{
			Characters->BroadcastCharacterSpawn(this);
		}
	}
	OnSpawned();
}

void AGX_CharacterBase::BroadcastDespawn()
{
	// Called ahead of the world test, so this hook runs even without a world, whereas OnSpawned
	// needs one.
	OnDespawned();
	UWorld* World = GetWorld();
	if (World && !World->bIsTearingDown)
	{
		if (UGX_CharacterSubsystem* Characters = World->GetSubsystem<UGX_CharacterSubsystem>())
		{
			Characters->BroadcastCharacterDespawn(this);
		}
	}
}

// Fallback for when the engine's own spawn leaves the pawn without a controller: the AI controller
// class is then read from the behaviour data asset reached through CharacterDataAsset. A missing
// asset or unsuitable class at any step leaves the pawn uncontrolled without an error.
void AGX_CharacterBase::SpawnDefaultController()
{
	Super::SpawnDefaultController();
	// A controller that already exists is kept, and clients stop here because controllers are
	// spawned by the server.
	if (GetController() || GetNetMode() == NM_Client)
	{
		return;
	}
	const UCharacterPrimaryDataAsset* DataAsset = IsValid(CharacterDataAsset) ? CharacterDataAsset : nullptr;
	const UBehaviourComponentDataAsset* Behaviour =
		DataAsset ? Cast<UBehaviourComponentDataAsset>(DataAsset->GetDataAssetForComponent(UBehaviourComponentDataAsset::StaticClass())) : nullptr;
	UClass* ControllerClass = IsValid(Behaviour) ? Behaviour->AIController.Get() : nullptr;
	// An abstract class cannot be spawned, and a class outside AAIController is refused even if it
	// is some other controller.
	if (!ControllerClass || !ControllerClass->IsChildOf(AAIController::StaticClass()) || ControllerClass->HasAnyClassFlags(CLASS_Abstract))
	{
		return;
	}
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	const USceneComponent* Root = GetRootComponent();
	// Takes rotation and location only, so a scaled character does not pass its scale to the
	// controller.
	const FTransform SpawnTransform = Root ? FTransform(Root->GetComponentRotation(), Root->GetComponentLocation()) : FTransform::Identity;
	FActorSpawnParameters Params;
	Params.bNoFail = true;
	AController* NewController = Cast<AController>(World->SpawnActor(ControllerClass, &SpawnTransform, Params));
	if (NewController)
	{
		// Transient keeps the controller out of saved levels; it is spawned anew for the pawn
		// instead.
		NewController->SetFlags(RF_Transient);
		NewController->Possess(this);
	}
}

void AGX_CharacterBase::Restart()
{
	Super::Restart();
	const TArray<UActorComponent*> Components = GetComponents();
	for (UActorComponent* Component : Components)
	{
		if (IGX_CharacterActorComponentInterface* CharacterComponent = IsValid(Component) ? Cast<IGX_CharacterActorComponentInterface>(Component) : nullptr)
		{
			// References are cached again on each restart, so a component added after
			// PreInitializeComponents has them before its OnRestart.
			CharacterComponent->CacheReferences(Component);
			CharacterComponent->OnRestart();
		}
	}
	ReceiveRestart();
}

// Runs on the machine of the controlling player. The server call follows the engine's client
// restart, so it is sent only once that local setup is done.
void AGX_CharacterBase::PawnClientRestart()
{
	Super::PawnClientRestart();
	Server_ClientReady();
}

void AGX_CharacterBase::Server_ClientReady_Implementation()
{
	if (!HasAuthority() || !IsValid(AbilitySystemComponent))
	{
		return;
	}
	// Every client restart sends this call, for example when the pawn is possessed again. The
	// result of the grant is the gate: a later call that grants nothing does not activate the
	// on-spawn abilities a second time.
	if (AbilitySystemComponent->TryGrantDefaultAbilities())
	{
		AbilitySystemComponent->ReactivateOnSpawnAbilities();
	}
}

void AGX_CharacterBase::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	UEnhancedInputComponent* EnhancedInputComponent = Cast<UEnhancedInputComponent>(PlayerInputComponent);
	// A null input component fails the cast as well and is reported as "None", so the message
	// tells a missing component from one of the wrong class.
	checkf(EnhancedInputComponent, TEXT("%s expects an EnhancedInputComponent, got %s"), *GetName(),
		PlayerInputComponent ? *PlayerInputComponent->GetClass()->GetName() : TEXT("None"));
	const TArray<UActorComponent*> Components = GetComponents();
	for (UActorComponent* Component : Components)
	{
		if (IGX_CharacterActorComponentInterface* CharacterComponent = IsValid(Component) ? Cast<IGX_CharacterActorComponentInterface>(Component) : nullptr)
		{
			CharacterComponent->CacheReferences(Component);
			CharacterComponent->OnSetupInput(EnhancedInputComponent);
		}
	}
	ReceiveSetupPlayerInputComponent(PlayerInputComponent);
}

// Actor info caches the player controller and other pointers found through owner and avatar. It is
// cleared and rebuilt so that none of them stays behind from an earlier controller or player
// state.
void AGX_CharacterBase::InitAbilityInfo()
{
	if (IsValid(AbilitySystemComponent))
	{
		AbilitySystemComponent->ClearActorInfo();
		AbilitySystemComponent->InitAbilityActorInfo(this, this);
	}
}

void AGX_CharacterBase::NotifyControllerChanged()
{
	Super::NotifyControllerChanged();
	InitAbilityInfo();
}

void AGX_CharacterBase::OnPlayerStateChanged(APlayerState* NewPlayerState, APlayerState* OldPlayerState)
{
	// The actor info is refreshed before the script event and the delegate, so their handlers can
	// already use the ability system with the new player state.
	InitAbilityInfo();
	ReceiveOnPlayerStateChanged(NewPlayerState, OldPlayerState);
	OnPlayerStateChange.Broadcast(this, NewPlayerState);
}

void AGX_CharacterBase::Landed(const FHitResult& Hit)
{
	Super::Landed(Hit);
	OnPostLanded.Broadcast(Hit);
}

void AGX_CharacterBase::LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride)
{
	Super::LaunchCharacter(LaunchVelocity, bXYOverride, bZOverride);
	OnCharacterBaseLaunched.Broadcast(LaunchVelocity, bXYOverride, bZOverride);
}

void AGX_CharacterBase::OnJumped()
{
	Super::OnJumped();
	JumpDelegate.Broadcast();
}

void AGX_CharacterBase::OnStartCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust)
{
	Super::OnStartCrouch(HalfHeightAdjust, ScaledHalfHeightAdjust);
	// The flag pairs the two delegates: repeated crouch starts shrink once, and OnEndCrouch
	// unshrinks only after a shrink. A listener that applies a relative size change therefore
	// stays balanced.
	if (!bColliderShrunk)
	{
		ShrinkColliderDelegate.Broadcast();
		bColliderShrunk = true;
	}
}

void AGX_CharacterBase::OnEndCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust)
{
	Super::OnEndCrouch(HalfHeightAdjust, ScaledHalfHeightAdjust);
	if (bColliderShrunk)
	{
		UnshrinkColliderDelegate.Broadcast();
		bColliderShrunk = false;
	}
}

void AGX_CharacterBase::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// Registered without a condition, so both properties go to every client the character is
	// relevant to, not just its owner.
	DOREPLIFETIME(AGX_CharacterBase, MoveIgnoreActorsReplicated);
	DOREPLIFETIME(AGX_CharacterBase, IsDead);
}

EDataValidationResult AGX_CharacterBase::IsDataValid(FDataValidationContext& Context) const
{
	// Returns before the base validation, so a character without the asset reports this error
	// alone until it is set.
	if (!CharacterDataAsset)
	{
		Context.AddError(FText::FromString(TEXT("CharacterDataAsset is null, not allowed on ") + GetName()));
		return EDataValidationResult::Invalid;
	}
	return Super::IsDataValid(Context);
}
