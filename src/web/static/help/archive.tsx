import "./help.css";

import { useState } from "preact/hooks";

import {
  type ArchivedChat,
  type ChatMessage,
  continueChat,
  deleteChat,
  listChats,
  toggleFavourite,
  viewChat,
} from "../api/help";
import type { Session } from "../api/session";
import { Button } from "../components/controls";
import { RichText } from "../components/rich_text";
import { Dialog } from "../components/surfaces";
import { Load, Progress, useTask } from "../components/task";

const shown = (value: unknown) => (typeof value === "string" ? value : JSON.stringify(value));

function Transcript({ history }: { history: ChatMessage[] }) {
  return (
    <div class="stack">
      {history.map(({ role, content }) => (
        <div class="stack tight">
          <p class="eyebrow">{role === "user" ? "You" : "Merovan"}</p>
          <RichText text={shown(content)} />
        </div>
      ))}
    </div>
  );
}

interface ListProps {
  session: Session;
  chats: ArchivedChat[];
  reload: () => void;
  onContinue: (history: ChatMessage[]) => void;
}

function Chats({ session, chats, reload, onContinue }: ListProps) {
  const task = useTask();
  const [reading, setReading] = useState<{ title: string; history: ChatMessage[] }>();
  if (reading) {
    return (
      <div class="stack">
        <h3>{reading.title}</h3>
        <Transcript history={reading.history} />
        <div>
          <Button onClick={() => setReading(undefined)}>Back to the list</Button>
        </div>
      </div>
    );
  }
  if (!chats.length) return <p class="muted">No conversation has been kept yet.</p>;
  const act = (doing: string, action: () => Promise<unknown>) =>
    task.run(doing, async () => void (await action()));
  return (
    <div class="stack">
      <Progress task={task} />
      <ul class="stack past-conversations" aria-label="Past conversations">
        {chats.map((chat) => {
          const title = shown(chat.title) || shown(chat.opening_line) || "A conversation";
          const starred = Boolean(chat.favourite);
          return (
            <li class="card stack tight" aria-label={title}>
              <div class="row spread">
                <strong>{title}</strong>
                <Button
                  look="quiet"
                  label={starred ? `Unstar ${title}` : `Star ${title}`}
                  disabled={task.busy}
                  onClick={() =>
                    act("Saving", () => toggleFavourite(session, chat.filename).then(reload))
                  }
                >
                  {starred ? "★" : "☆"}
                </Button>
              </div>
              <p class="muted small">
                {shown(chat.archived_at).replace("T", " ")} · {shown(chat.turn_count)} messages
              </p>
              {chat.title && chat.opening_line ? <p>{shown(chat.opening_line)}</p> : null}
              <div class="row">
                <Button
                  look="quiet"
                  disabled={task.busy}
                  onClick={() =>
                    act("Opening", async () => {
                      const stored = await viewChat(session, chat.filename);
                      setReading({ title, history: stored.history ?? [] });
                    })
                  }
                >
                  Read
                </Button>
                <Button
                  disabled={task.busy}
                  onClick={() =>
                    act("Reopening", async () =>
                      onContinue(await continueChat(session, chat.filename)),
                    )
                  }
                >
                  Continue
                </Button>
                <Button
                  look="danger"
                  disabled={task.busy}
                  onClick={() =>
                    act("Deleting", () => deleteChat(session, chat.filename).then(reload))
                  }
                >
                  Delete
                </Button>
              </div>
            </li>
          );
        })}
      </ul>
    </div>
  );
}

/** The kept conversations with the help assistant, in a dialog. */
export function PastConversations(props: {
  session: Session;
  onClose: () => void;
  onContinue: (history: ChatMessage[]) => void;
}) {
  return (
    <Dialog title="Past conversations" onClose={props.onClose}>
      <Load doing="Loading" load={() => listChats(props.session)}>
        {(chats, reload) => (
          <Chats
            session={props.session}
            chats={chats}
            reload={reload}
            onContinue={props.onContinue}
          />
        )}
      </Load>
      <div>
        <Button onClick={props.onClose}>Close</Button>
      </div>
    </Dialog>
  );
}
