// The character classes of the content.
#include "KestruneContent/Characters/BP_CreatureBase.h"
#include "KestruneContent/Characters/BP_GnomeBase.h"
#include "KestruneContent/Characters/DA_CharacterBase.h"

#include "Engine/AI/Navigation/NavigationInvokerComponent.h"
#include "Engine/Camera/CameraComponent.h"
#include "KestruneGame/Camera/KestruneCameraComponent.h"
#include "KestruneGame/Camera/KestruneSpringArmComponent.h"
#include "KestruneGame/AISystem/NavigationSystem/Navigation/KestruneNavigationComponent.h"
#include "KestruneGame/Character/Customization/GX_CharacterCustomizationComponent.h"
#include "KestruneContent/Characters/BP_RevelMemberData.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityComponent.h"
#include "KestruneGame/Game/Revel/GX_RevelMemberComponent.h"
#include "KestruneGame/Character/GX_VezavGnomeCharacterMovementComponent.h"
#include "KestruneGame/Character/KestruneWalkComponent.h"

namespace
{
	// The content's characters join the revel as they begin play; their ids replicate.
	UGX_RevelMemberComponent* CreateRevelMembership(AGX_CharacterBase& Character)
	{
		// Default subobjects can only be created while their owner is being constructed, so call
		// this from a character's constructor, as both classes here do.
		UGX_RevelMemberComponent* Member = Character.CreateDefaultSubobject<UGX_RevelMemberComponent>(FName(TEXT("RevelMemberComponent")));
		Member->SetIsReplicated(true);
		Member->RegisterToRevelOnBeginPlay = true;
		// Names the class of the member's state object; a character kind with state of its own
		// would need another class here.
		Member->RevelMemberObjectTypeClass = UBP_RevelMemberData::StaticClass();
		return Member;
	}
}

// The component pointers are exposed read-only: scripts can reach and use the components but
// cannot replace them.
KCLASS_DEFINE(ABP_GnomeBase, KCLASS_CONTENT("/Game/Characters/Gnome/BP_GnomeBase"),
	KPROPERTY(CustomizationComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(IdentityComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly), KPROPERTY(RevelMemberComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(WalkComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly), KPROPERTY(KestruneCamera, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(CameraBoom, CPF_BlueprintVisible | CPF_BlueprintReadOnly), KPROPERTY(FollowCamera, CPF_BlueprintVisible | CPF_BlueprintReadOnly))

ABP_GnomeBase::ABP_GnomeBase() : AGX_CharacterBase(UGX_VezavGnomeCharacterMovementComponent::StaticClass())
{
	// Content classes derived from this one match inherited components by these names, so renaming
	// one detaches the settings saved for it.
	CustomizationComponent = CreateDefaultSubobject<UGX_CharacterCustomizationComponent>(FName(TEXT("CustomizationComponent")));
	IdentityComponent = CreateDefaultSubobject<UGX_OrvelIdentityComponent>(FName(TEXT("IdentityComponent")));
	RevelMemberComponent = CreateRevelMembership(*this);
	WalkComponent = CreateDefaultSubobject<UKestruneWalkComponent>(FName(TEXT("WalkComponent")));
	KestruneCamera = CreateDefaultSubobject<UKestruneCameraComponent>(FName(TEXT("KestruneCamera")));
	CameraBoom = CreateDefaultSubobject<UKestruneSpringArmComponent>(FName(TEXT("CameraBoom")));
	CameraBoom->SetupAttachment(GetRootComponent());
	// The arm turns with the controller's rotation instead of the body's, so looking around does
	// not depend on where the gnome faces.
	CameraBoom->bUsePawnControlRotation = true;
	// In engine units of one centimetre, so the camera trails 2.5 m behind when nothing shortens
	// the arm.
	CameraBoom->TargetArmLength = 250.f;
	FollowCamera = CreateDefaultSubobject<UCameraComponent>(FName(TEXT("FollowCamera")));
	// The socket sits at the far end of the arm; without it the camera would attach at the arm's
	// origin, inside the character.
	FollowCamera->SetupAttachment(CameraBoom, USpringArmComponent::SocketName);
}

KCLASS_DEFINE(ABP_CreatureBase, KCLASS_CONTENT("/Game/Characters/BP_CreatureBase"),
	KPROPERTY(NavigationComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly), KPROPERTY(NavigationInvoker, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(IdentityComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(RevelMemberComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly))

ABP_CreatureBase::ABP_CreatureBase()
{
	// WanderGoals::OnGrid and AKestruneAIController look this component up by class on the pawn.
	// Unlike the gnome, the creature passes no movement component class to its base.
	NavigationComponent = CreateDefaultSubobject<UKestruneNavigationComponent>(FName(TEXT("NavigationComponent")));
	// The engine navigation is built around creatures (radii from the navigation settings at spawn).
	NavigationInvoker = CreateDefaultSubobject<UNavigationInvokerComponent>(FName(TEXT("NavigationInvoker")));
	IdentityComponent = CreateDefaultSubobject<UGX_OrvelIdentityComponent>(FName(TEXT("IdentityComponent")));
	// Same helper as the gnome, so both kinds join the revel with identical settings.
	RevelMemberComponent = CreateRevelMembership(*this);
}
