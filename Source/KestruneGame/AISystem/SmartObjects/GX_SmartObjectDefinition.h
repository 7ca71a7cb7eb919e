// UGX_SmartObjectDefinition: the game's smart-object definition asset ("/Script/KestruneGame.GX_SmartObjectDefinition",
// read from JSON as the platform's definitions are). Its data check asks every activity definition placed
// in its slots whether it can operate on the definition's preview actor class, and names each one that
// cannot.
// Game thread only.
#pragma once

#include "SmartObjects/SmartObjectDefinition.h"

class UGX_SmartObjectDefinition : public USmartObjectDefinition
{
	KCLASS_DECLARE(UGX_SmartObjectDefinition, USmartObjectDefinition)

public:
	UGX_SmartObjectDefinition() = default;

	// With a preview class that is an actor class: an error "TaskDefinitionInvalid: ..." per slot activity
	// definition whose VerifySetup refuses it. Answers the base definition's result.
	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;
};
