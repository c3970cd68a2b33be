import { useRef, useState } from "preact/hooks";

import type { Track } from "../api/session";
import { Confirm } from "../components/confirm";
import { Button } from "../components/controls";
import { MessageForm } from "../components/message_box";
import { Dialog } from "../components/surfaces";
import { Progress } from "../components/task";
import type { Conversation } from "./conversation";

const COMMANDS: [command: string, meaning: string, only?: Track][] = [
  ["/test virtue", "Test a maxim at once, without the dialogue"],
  ["/test rights", "Test a rule against everyone’s ends", "organization"],
  ["/myends", "List the ends in the graph"],
  ["/tensions", "Show where the parties’ ends pull apart", "organization"],
  ["/suggest", "Suggest a maxim for the greatest tension"],
  ["/registry", "List the maxims tested so far"],
  ["/report", "Justify the latest verdict in full"],
  ["/audit", "Look for ends that the case needs and the graph lacks", "organization"],
  ["/accept", "Accept an end that was attributed to you", "organization"],
  ["/contest", "Contest an end that was attributed to you", "organization"],
  ["/search", "Search the web, as background for your next message"],
  ["/graph-context", "Say whether a search may draw on the graph: on, off or reset"],
  ["/help", "Ask how Velmora works"],
];

function Commands(props: { track: Track; onPick: (command?: string) => void }) {
  const offered = COMMANDS.filter(([, , only]) => (only ?? props.track) === props.track);
  return (
    <Dialog title="Commands" onClose={() => props.onPick()}>
      <div class="commands">
        {offered.map(([command, meaning]) => (
          <button type="button" onClick={() => props.onPick(command)}>
            <code>{command}</code> <span class="muted">{meaning}</span>
          </button>
        ))}
      </div>
      <div>
        <Button onClick={props.onPick}>Close</Button>
      </div>
    </Dialog>
  );
}

interface ComposerProps {
  conversation: Conversation;
  track: Track;
  stages: string[];
  stage: string;
}

export function Composer({ conversation, track, stages, stage }: ComposerProps) {
  const { draft, setDraft, pending, task, say, startOver } = conversation;
  const [choosing, setChoosing] = useState(false);
  const [asking, setAsking] = useState(false);
  const box = useRef<HTMLTextAreaElement>(null);
  const inFlight = pending === draft.trim();

  function send(event: Event) {
    event.preventDefault();
    if (draft.trim()) void say(draft.trim());
  }
  function pick(command?: string) {
    setChoosing(false);
    if (!command) return;
    setDraft(`${command} ${draft.replace(/^\/\S*( virtue| rights)?\s*/, "")}`);
    // After the dialog has handed the focus back to its button.
    setTimeout(() => box.current?.focus());
  }

  return (
    <div class="composer">
      <Progress task={task} />
      <MessageForm
        box={box}
        label="Your message"
        placeholder="Write to Velmora…"
        value={inFlight ? "" : draft}
        readOnly={inFlight}
        onChange={setDraft}
        onSend={send}
        busy={task.busy}
      />
      <div class="row spread">
        <ol class="stages" aria-label="Phase of the dialogue">
          {stages.map((name) => (
            <li aria-current={name === stage ? "step" : undefined}>{name}</li>
          ))}
        </ol>
        <div>
          <Button look="quiet" onClick={() => setChoosing(true)} disabled={task.busy}>
            Commands
          </Button>
          <Button look="quiet" onClick={() => setAsking(true)} disabled={task.busy}>
            Start afresh
          </Button>
        </div>
      </div>
      {choosing && <Commands track={track} onPick={pick} />}
      {asking && (
        <Confirm
          title="Start the dialogue afresh?"
          keep="Keep the dialogue"
          confirm="Start afresh"
          doing="Starting afresh"
          action={async () => {
            await startOver();
            setAsking(false);
          }}
          onClose={() => setAsking(false)}
        >
          <p>
            The messages above are cleared from this page, and the dialogue begins again. Your graph
            and its verdicts stay.
          </p>
        </Confirm>
      )}
    </div>
  );
}
