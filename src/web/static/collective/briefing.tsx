/** The conversation in which the coordinator tells Velmora what the group is really deciding. */
import { briefingTurn, finalizeBriefing } from "../api/deliberation";
import type { Session } from "../api/session";
import { Chat, type Said } from "../components/chat";
import { Button } from "../components/controls";
import { RichText } from "../components/rich_text";
import { Card } from "../components/surfaces";
import { useTabMemory } from "../components/tab_memory";
import { Progress, useTask } from "../components/task";

/** The word that ends the conversation, as Velmora suggests it. */
const READY = "ready";

const transcriptOf = (said: Said[]) =>
  said
    .map(({ from, text }) => `${from === "You" ? "Coordinator" : "Velmora"}: ${text}`)
    .join("\n\n");

interface Props {
  project: string;
  /** The stored situation brief; empty before the first briefing. */
  brief: string;
  session: Session;
  onStored: () => void;
}

/** What has been said, and what is still being written, in a project's briefing. */
interface Conversation {
  said: Said[];
  turns: number;
  draft: string;
}

export function Briefing({ project, brief, session, onStored }: Props) {
  const task = useTask();
  // Kept while another project is looked at, and while its answer comes.
  const [{ said, turns, draft }, keep] = useTabMemory<Conversation>(
    `velmora.collective.briefing.${project}`,
    { said: [], turns: 0, draft: "" },
  );

  const ask = (user_input: string) =>
    task.run("Velmora is listening", async () => {
      const { response } = await briefingTurn(session, project, {
        user_input,
        context: transcriptOf(said),
        turn_count: turns,
      });
      const heard: Said[] = user_input ? [...said, { from: "You", text: user_input }] : said;
      keep({
        said: response ? [...heard, { from: "Velmora", text: response }] : heard,
        turns: turns + 1,
      });
    });
  const finish = () =>
    task.run("Writing the situation brief", async () => {
      await finalizeBriefing(session, project, transcriptOf(said));
      keep({ said: [], turns: 0 });
      onStored();
      return "The situation brief is stored.";
    });
  const send = (text: string) => (text.toLowerCase() === READY ? finish() : ask(text));

  return (
    <Card
      title="Briefing"
      about="Tell Velmora what the group is deciding, what limits it, and what each person stands to gain or lose. Type “ready” when the picture is complete: the conversation becomes the project’s situation brief, which the assessments read."
    >
      {brief ? (
        <div class="stack tight">
          <h3>Situation brief</h3>
          <RichText text={brief} />
        </div>
      ) : (
        <p class="muted">No situation brief yet.</p>
      )}
      {said.length || turns ? (
        <Chat
          label="Briefing"
          said={said}
          task={task}
          onSend={send}
          draft={[draft, (text) => keep({ draft: text })]}
        />
      ) : (
        <>
          <div>
            <Button look="primary" onClick={() => void ask("")} disabled={task.busy}>
              {brief ? "Continue the briefing" : "Start the briefing"}
            </Button>
          </div>
          <Progress task={task} />
        </>
      )}
    </Card>
  );
}
