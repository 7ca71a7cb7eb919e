/*
 * Advances the ids and keys that WriteDelta compares with a connection's recorded state;
 * INDEX_NONE is skipped because it marks an unassigned id.
 */
#include "Net/Serialization/FastArraySerializer.h"

void FFastArraySerializer::MarkItemDirty(FFastArraySerializerItem& Item)
{
	if (Item.ReplicationID == INDEX_NONE)
	{
		Item.ReplicationID = ++IDCounter;
		if (IDCounter == INDEX_NONE)
		{
			Item.ReplicationID = ++IDCounter;
		}
	}
	++Item.ReplicationKey;
	MarkArrayDirty();
}

void FFastArraySerializer::MarkArrayDirty()
{
	++ArrayReplicationKey;
	if (ArrayReplicationKey == INDEX_NONE)
	{
		++ArrayReplicationKey;
	}
}
