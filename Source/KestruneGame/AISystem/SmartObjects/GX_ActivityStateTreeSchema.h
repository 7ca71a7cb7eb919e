// UGX_ActivityStateTreeSchema: the schema of activity trees. It offers the context items of the
// gameplay-interaction schema and, after them, "Activity Context": the activity context the tree plays
// out (required, of UGX_ActivityContext). Trees bind that item by its all-zero id, so the id never
// changes.
// Game thread only.
#pragma once

#include "GameplayInteractions/GameplayInteractionStateTreeSchema.h"

class UGX_ActivityStateTreeSchema : public UGameplayInteractionStateTreeSchema
{
	KCLASS_DECLARE(UGX_ActivityStateTreeSchema, UGameplayInteractionStateTreeSchema)

public:
	UGX_ActivityStateTreeSchema();

	// The name under which activity trees find their context.
	static const FName ActivityContextName;

	// The interaction items, then "Activity Context".
	void RefreshContextDataDescs() override;
};
