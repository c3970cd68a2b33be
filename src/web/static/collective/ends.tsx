/** The ends that the group agrees its decision must serve: proposed, then ratified or contested. */
import { useState } from "preact/hooks";

import {
  type EndStatus,
  type ProjectEnd,
  abstainFromEnd,
  contestEnd,
  listEnds,
  proposeEnd,
  ratifyEnd,
} from "../api/deliberation";
import type { Session } from "../api/session";
import { Button, Form, Select, TextArea, TextField } from "../components/controls";
import { Badge, Card, type Tone } from "../components/surfaces";
import { Load, Progress, useTask } from "../components/task";
import { endLabel } from "../decide/words";

const STATUS_TONE: Record<EndStatus, Tone> = {
  proposed: "neutral",
  ratified: "good",
  contested: "warn",
};

const SHOWN = [
  { id: "", name: "All" },
  { id: "proposed", name: "Proposed" },
  { id: "ratified", name: "Ratified" },
  { id: "contested", name: "Contested" },
];

function Proposal({ project, session, onChange }: Omit<Props, "version">) {
  const task = useTask();
  const empty = { leaf_name: "", leaf_desc: "", branch_name: "", proposed_by: "" };
  const [end, setEnd] = useState(empty);
  const set = (key: keyof typeof empty) => (value: string) => setEnd({ ...end, [key]: value });
  const propose = () =>
    task.run("Placing the end under a Bough", async () => {
      const proposed = await proposeEnd(session, project, end);
      setEnd({ ...empty, proposed_by: end.proposed_by });
      onChange();
      return `“${end.leaf_name.trim()}” is proposed under ${endLabel(proposed.bough_id)}.`;
    });
  return (
    <Form onSubmit={propose}>
      <TextField
        label="Requirement"
        hint="What the decision must do, such as “Eat together most evenings”."
        required
        value={end.leaf_name}
        onChange={set("leaf_name")}
      />
      <TextArea label="What it means" value={end.leaf_desc} onChange={set("leaf_desc")} />
      <TextField
        label="The end it serves"
        hint="Such as “Shared meals”."
        required
        value={end.branch_name}
        onChange={set("branch_name")}
      />
      <TextField
        label="Proposed by"
        required
        value={end.proposed_by}
        onChange={set("proposed_by")}
      />
      <Progress task={task} />
      <div>
        <Button disabled={task.busy}>Propose end</Button>
      </div>
    </Form>
  );
}

interface Reviewer {
  name: string;
  reason: string;
}

function End({
  project,
  end,
  reviewer,
  onChange,
}: {
  project: string;
  end: ProjectEnd;
  reviewer: Reviewer;
  onChange: () => void;
}) {
  const task = useTask();
  const act = (doing: string, action: () => Promise<unknown>) =>
    task.run(doing, async () => {
      await action();
      onChange();
    });
  const named = reviewer.name.trim() !== "";
  return (
    <li class="stack tight end">
      <p>
        <strong>{end.leaf_name || "(unnamed)"}</strong> serves {end.branch_name || "(unnamed)"}{" "}
        <Badge tone={STATUS_TONE[end.status]}>{end.status}</Badge>
      </p>
      {end.leaf_desc && <p>{end.leaf_desc}</p>}
      <p class="small">
        Under {endLabel(end.bough_id)}
        {end.proposed_by && `, proposed by ${end.proposed_by}`}
      </p>
      {end.coherence_note && <p class="muted small">{end.coherence_note}</p>}
      {end.reviews.length > 0 && (
        <p class="small">
          {end.reviews
            .map((review) => `${review.participant_name || "(unnamed)"}: ${review.response}`)
            .join(" · ")}
        </p>
      )}
      <div class="row">
        {end.status === "proposed" && (
          <Button
            label={`Ratify ${end.leaf_name}`}
            onClick={() => void act("Ratifying", () => ratifyEnd(project, end.id))}
            disabled={task.busy}
          >
            Ratify
          </Button>
        )}
        <Button
          label={`Contest ${end.leaf_name}`}
          onClick={() =>
            void act("Contesting", () =>
              contestEnd(project, end.id, reviewer.name, reviewer.reason),
            )
          }
          disabled={task.busy || !named}
        >
          Contest
        </Button>
        <Button
          look="quiet"
          label={`Abstain on ${end.leaf_name}`}
          onClick={() =>
            void act("Recording the abstention", () =>
              abstainFromEnd(project, end.id, reviewer.name),
            )
          }
          disabled={task.busy || !named}
        >
          Abstain
        </Button>
      </div>
      <Progress task={task} />
    </li>
  );
}

interface Props {
  project: string;
  session: Session;
  /** Changes whenever the project does. */
  version: number;
  onChange: () => void;
}

export function Ends({ project, session, version, onChange }: Props) {
  const [shown, setShown] = useState("");
  const [reviewer, setReviewer] = useState<Reviewer>({ name: "", reason: "" });
  return (
    <Card
      title="Ends"
      about="What the decision must serve. Velmora places each proposed end under one of the eight Boughs and says how it sits with the ends already ratified; the group then ratifies it or contests it. Only ratified ends count in the coverage of the options."
    >
      <Proposal project={project} session={session} onChange={onChange} />
      <div class="stack tight">
        <TextField
          label="Reviewing as"
          hint="Your name, to contest an end or abstain on it."
          value={reviewer.name}
          onChange={(name) => setReviewer({ ...reviewer, name })}
        />
        <TextField
          label="Reason for contesting"
          value={reviewer.reason}
          onChange={(reason) => setReviewer({ ...reviewer, reason })}
        />
        <Select label="Show" options={SHOWN} value={shown} onChange={setShown} />
      </div>
      <Load
        key={`${shown}.${version}`}
        doing="Reading the ends"
        load={() => listEnds(project, shown as EndStatus | "")}
      >
        {(ends) =>
          ends.length ? (
            <ul class="stack ends">
              {ends.map((end) => (
                <End
                  key={end.id}
                  project={project}
                  end={end}
                  reviewer={reviewer}
                  onChange={onChange}
                />
              ))}
            </ul>
          ) : (
            <p class="muted">{shown ? `No ${shown} end.` : "No end proposed yet."}</p>
          )
        }
      </Load>
    </Card>
  );
}
