import { useState } from "preact/hooks";

import * as reflect from "../api/reflect";
import type { Session } from "../api/session";
import { Button } from "../components/controls";
import { RichText } from "../components/rich_text";
import { Dialog } from "../components/surfaces";
import { Load, Progress, useTask } from "../components/task";

interface ArchiveProps {
  session: Session;
  /** Hands on the reopened conversation. */
  onContinue: (turn: reflect.ThinkTurn) => void;
}

function Transcript(props: { title: string; messages: reflect.Message[]; onClose: () => void }) {
  return (
    <Dialog title={props.title} onClose={props.onClose}>
      <div class="stack">
        {props.messages.map(({ role, content }) => (
          <div class="stack tight">
            <p class="eyebrow">{role === "person" ? "You" : "Philosopher"}</p>
            <RichText text={content} />
          </div>
        ))}
      </div>
      <div>
        <Button onClick={props.onClose}>Close</Button>
      </div>
    </Dialog>
  );
}

function Entries({
  session,
  entries,
  reload,
  onContinue,
}: ArchiveProps & {
  entries: reflect.ArchiveEntry[];
  reload: () => Promise<unknown>;
}) {
  const task = useTask();
  const [shown, show] = useState<{ title: string; messages: reflect.Message[] }>();
  if (!entries.length) return <p class="muted">No conversation has been closed yet.</p>;
  const star = (filename: string) =>
    task.run("Saving", async () => {
      await reflect.toggleFavourite(session, filename);
      await reload();
    });
  const view = (entry: reflect.ArchiveEntry) =>
    task.run("Opening", async () =>
      show({
        title: String(entry.title || entry.opening_line),
        messages: await reflect.viewArchive(session, entry.filename),
      }),
    );
  const reopen = (filename: string) =>
    task.run("Reopening", async () => onContinue(await reflect.continueArchive(session, filename)));
  return (
    <>
      <Progress task={task} />
      <ul>
        {entries.map((entry) => {
          const starred = entry.favourite === true;
          return (
            <li>
              <div class="stack tight">
                <strong>{String(entry.title || entry.opening_line || entry.filename)}</strong>
                <span class="muted small">
                  {String(entry.archived_at).replace("T", " ")} · {String(entry.turn_count)}{" "}
                  messages
                </span>
              </div>
              <div class="row">
                <button
                  type="button"
                  class="button quiet star"
                  aria-pressed={starred}
                  aria-label={starred ? "Unstar" : "Star"}
                  onClick={() => void star(entry.filename)}
                >
                  {starred ? "★" : "☆"}
                </button>
                <Button onClick={() => void view(entry)}>Read</Button>
                <Button onClick={() => void reopen(entry.filename)}>Continue</Button>
              </div>
            </li>
          );
        })}
      </ul>
      {shown && <Transcript {...shown} onClose={() => show(undefined)} />}
    </>
  );
}

/** Closed conversations, the latest first. A starred one is kept however old it gets. */
export function Archive({ session, onContinue, version }: ArchiveProps & { version: number }) {
  return (
    <div class="archive stack">
      <Load key={version} doing="Reading the archive" load={() => reflect.listArchive(session)}>
        {(entries, reload) => (
          <Entries session={session} entries={entries} reload={reload} onContinue={onContinue} />
        )}
      </Load>
    </div>
  );
}
