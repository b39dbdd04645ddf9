#include "app/restore_audit.h"

#include <utility>

#include "app/transfer_journal.h"
#include "core/cp1252.h"

#if __has_include("app/audit_trail.h")
#include "app/audit_trail.h"
#define QUINTREL_HAS_AUDIT_TRAIL 1
#endif

namespace quintrel {

bool RecordRestoreInAuditTrail(const std::string& progDir, const RestoreAudit& restore) {
#ifdef QUINTREL_HAS_AUDIT_TRAIL
  AuditEvent event;
  event.kind = Ansi("Wiederherstellung");
  event.time = JournalTimeNow();
  event.user = restore.user;
  event.journal = restore.journal;
  event.reason = restore.generation;
  AuditChange change;
  change.chart = restore.chart;
  change.taken = restore.taken;
  event.charts.push_back(std::move(change));
  return AppendAuditEvent(progDir, event);
#else
  // A build without the audit trail keeps the restore in the journal alone.
  (void)progDir;
  (void)restore;
  return false;
#endif
}

} // namespace quintrel
